/*
 * Provides the small arrow buttons laid over a plot and the dialog and helpers for exporting a
 * plot as an image. A range button is tied to a point in the plot's world coordinates and converts
 * it to pixels whenever it is repositioned. For an export, ExportImageDlg collects path, format
 * and size, and SaveImageFile writes the finished image; both take the possible formats from what
 * Qt can write at run time. The image size lives in imageWidth and imageHeight, which fill the
 * dialog when it opens and are updated when it is accepted.
 */
#include "filtertool/ui/PlotDialogs.h"

#include "foundation/ui/PlotWindow.h"
#include "foundation/ui/UiFeedback.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kfilter {

// --- PlotRangeButton ---------------------------------------------------------------------

PlotRangeButton::PlotRangeButton(PlotWindow* plot, int kind, int direction, int id)
    : QToolButton(plot), m_plot(plot), m_kind(kind), m_direction(direction), m_id(id) {
    setObjectName(QString("RangeButton%1").arg(id));
    setArrowType(direction == 0 ? Qt::LeftArrow : Qt::RightArrow);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(16, 16);
    // Without tracking, moves would arrive only while a mouse button is held, and mouseMoveEvent
    // could not restore the hover mark.
    setMouseTracking(true);
    // The button starts hidden, and SetAnchor and Reposition only move it, so showing it is up to
    // its user.
    hide();
}

// Returns whether the anchor changed. An unchanged anchor skips the move, so after the plot's
// scale or size changes Reposition has to be called directly.
bool PlotRangeButton::SetAnchor(const DPoint& worldPoint) {
    if (!(worldPoint != m_anchor))
        return false;
    m_anchor = worldPoint;
    Reposition();
    return true;
}

// Does nothing until the plot has a drawing layer; the anchor is kept, and a later call places the
// button.
void PlotRangeButton::Reposition() {
    if (!m_plot || !m_plot->HasDrawingLayer())
        return;
    const QPoint p = m_plot->DeviceOf(m_anchor);
    QPoint topLeft = p;
    // Kind 0 sits beside the point, centred on its height; other kinds put their top left corner
    // on it. With a 16 pixel button and the point at (100, 50), direction 0 gives (83, 42) and the
    // other direction (101, 42), so neither covers the point.
    if (m_kind == 0) {
        const int x = m_direction == 0 ? p.x() - width() - 1 : p.x() + 1;
        topLeft = QPoint(x, p.y() - height() / 2);
    }
    move(topLeft);
}

// Takes back the mark set by enterEvent and mouseMoveEvent, repainting only if there was one.
void PlotRangeButton::ClearHover() {
    if (!m_hovered)
        return;
    m_hovered = false;
    update();
}

void PlotRangeButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
    // Sent on each entry, even if the button was already marked, so a listener can react to the
    // id.
    emit hovered(m_id);
}

void PlotRangeButton::mouseMoveEvent(QMouseEvent* event) {
    // Marks the button again if ClearHover ran while the mouse was still over it; no signal is
    // sent in this case.
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
    QToolButton::mouseMoveEvent(event);
}

// The arrow on the plot's black frame: grey, white while the mouse is over it,
// yellow while pressed, dark grey while disabled; a dotted frame shows the focus.
void PlotRangeButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, Qt::black);
    QColor colour(192, 192, 192);
    // The order sets the priority: disabled wins over pressed, and pressed over hovered.
    if (!isEnabled())
        colour = QColor(90, 90, 90);
    else if (isDown())
        colour = QColor(255, 255, 0);
    else if (m_hovered)
        colour = Qt::white;
    const int midY = r.height() / 2, inset = 3;
    // For 16 pixels and direction 0 this gives near 12 and tip 3, so the triangle is (3, 8), (12,
    // 3), (12, 12); the other direction swaps the two x values.
    const int near = m_direction == 0 ? r.width() - inset - 1 : inset;
    const int tip = m_direction == 0 ? inset : r.width() - inset - 1;
    const QPolygon arrow({QPoint(tip, midY), QPoint(near, inset), QPoint(near, r.height() - inset - 1)});
    p.setPen(colour);
    p.setBrush(colour);
    p.drawPolygon(arrow);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so it is
        // shrunk to keep the right and bottom edges visible.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// --- image export ---------------------------------------------------------------------------

std::vector<ImageFormat> WritableImageFormats() {
    static const ImageFormat all[] = {{"Bitmap Image", "bmp"},
                                      {"JPEG Image", "jpg"},
                                      {"GIF Image", "gif"},
                                      {"PNG Image", "png"}};
    // The answer depends on the installed Qt image plugins, so a format of the table may be
    // missing from the result; the table's order is kept.
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    std::vector<ImageFormat> formats;
    for (const ImageFormat& f : all)
        if (writable.contains(QByteArray(f.extension)))
            formats.push_back(f);
    return formats;
}

// Returns an empty string on success and otherwise a message for the user. The format follows the
// extension in lower case, so "Plot.PNG" is written as png, and a path without extension is
// refused before anything is written.
std::string SaveImageFile(const QImage& image, const std::string& path) {
    QImageWriter writer(QString::fromStdString(path));
    const QByteArray suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(suffix))
        return "Can't save image file " + path + ": the extension names no image format that can "
                                                 "be written.";
    writer.setFormat(suffix);
    if (!writer.write(image))
        return "Can't save image file " + path + ": " + writer.errorString().toStdString();
    return std::string();
}

ExportImageDlg::ExportImageDlg(const std::string& defaultExtension, const std::string& fileName,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName("ExportImageDlg");
    setWindowTitle("Export Plot Image");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(QString::fromStdString(fileName), this);
    m_path->setObjectName("path");
    auto* browse = new QPushButton("Browse...", this);
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    form->addRow("File name:", pathRow);
    m_format = new QComboBox(this);
    m_format->setObjectName("format");
    for (const ImageFormat& f : WritableImageFormats()) {
        // The bare extension is stored as item data, which GetPathName and Browse read back. If no
        // row matches defaultExtension, the first one stays selected.
        m_format->addItem(QString("%1 (*.%2)").arg(f.name, f.extension), QString(f.extension));
        if (defaultExtension == f.extension)
            m_format->setCurrentIndex(m_format->count() - 1);
    }
    form->addRow("Save as type:", m_format);
    m_height = new QSpinBox(this);
    m_height->setObjectName("height");
    // The range must come before the value: a spin box starts with a maximum of 99 and would cut a
    // height of 600 down to that.
    m_height->setRange(1, kMaxImageSide);
    m_height->setValue(imageHeight);
    form->addRow("Height:", m_height);
    m_width = new QSpinBox(this);
    m_width->setObjectName("width");
    m_width->setRange(1, kMaxImageSide);
    m_width->setValue(imageWidth);
    form->addRow("Width:", m_width);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // accept is virtual, so this connection reaches ExportImageDlg::accept with its check for an
    // empty name.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &ExportImageDlg::Browse);
}

void ExportImageDlg::SetImageSize(int width, int height) {
    m_width->setValue(width);
    m_height->setValue(height);
    // Read back from the boxes so that the stored size is the one limited to their range; a width
    // of 0 is kept as 1.
    imageWidth = m_width->value();
    imageHeight = m_height->value();
}

void ExportImageDlg::Browse() {
    QStringList filters;
    for (const ImageFormat& f : WritableImageFormats())
        filters << QString("%1 (*.%2)").arg(f.name, f.extension);
    // The field keeps its text if no path comes back.
    if (std::optional<std::string> chosen = AskExportPath(
            this, "Export Plot Image", GetPathName(), filters.join(";;").toStdString(),
            m_format->currentData().toString().toStdString()))
        m_path->setText(QString::fromStdString(*chosen));
}

// Adds the selected format's extension only when the name has none: with png selected "plot"
// becomes "plot.png", while "plot.bmp" stays as typed. A blank field gives an empty string.
std::string ExportImageDlg::GetPathName() const {
    QString path = m_path->text().trimmed();
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += "." + m_format->currentData().toString();
    return path.toStdString();
}

void ExportImageDlg::accept() {
    // The size is stored before the name is checked, so it is kept even if the dialog stays open;
    // Cancel does not come through here.
    imageWidth = m_width->value();
    imageHeight = m_height->value();
    if (m_path->text().trimmed().isEmpty())
        return; // no file name: the dialog stays open
    QDialog::accept();
}

// --- export paths --------------------------------------------------------------------------

std::optional<std::string> AskExportPath(QWidget* parent, const std::string& title,
                                         const std::string& proposedPath, const std::string& filter,
                                         const std::string& defaultSuffix) {
    FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.proposedPath = proposedPath;
    request.filter = filter;
    request.defaultSuffix = defaultSuffix;
    request.parent = parent;
    return Feedback().AskFileName(request);
}

// Keeps the final slash so that a file name can be appended directly: "a/b/plot.png" gives "a/b/",
// and "plot.png" gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace kfilter
