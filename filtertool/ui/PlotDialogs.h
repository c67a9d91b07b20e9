// The small windows of the plots and their exports: PlotRangeButton, the arrow
// button a plot places beside a point of its world coordinates; ExportImageDlg,
// the save dialog of a plot image with its width and height; and the save
// dialogs of the CSV and report exports.
#pragma once

#include "foundation/Geometry.h"

#include <QDialog>
#include <QToolButton>

#include <optional>
#include <string>

class PlotWindow;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kfilter {

class PlotRangeButton : public QToolButton {
    Q_OBJECT
public:
    // kind 0 sits beside its anchor (direction 0 left of it, 1 right of it); other
    // kinds put their top-left corner on it. Not shown until the plot shows it.
    PlotRangeButton(PlotWindow* plot, int kind, int direction, int id);

    int Id() const { return m_id; }
    // Moves the button beside the point when it differs from the anchor; false when
    // the point is unchanged.
    bool SetAnchor(const DPoint& worldPoint);
    const DPoint& Anchor() const { return m_anchor; }
    void Reposition();
    bool IsHovered() const { return m_hovered; }
    void ClearHover();

signals:
    // The mouse came over the button (the plot shows its status text).
    void hovered(int id);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PlotWindow* m_plot;
    DPoint m_anchor;
    int m_kind;
    int m_direction;
    int m_id;
    bool m_hovered = false;
};

// The image formats offered: the system's four where Qt can write them.
struct ImageFormat {
    const char* name;      // "Bitmap Image"
    const char* extension; // "bmp"
};
std::vector<ImageFormat> WritableImageFormats();
// The largest side of an exported image, in pixels.
inline constexpr int kMaxImageSide = 8000;

// "Export Plot Image": a file name, a format and the image size (600 x 400 unless
// preset); sizes from 1 to kMaxImageSide.
class ExportImageDlg : public QDialog {
    Q_OBJECT
public:
    ExportImageDlg(const std::string& defaultExtension, const std::string& fileName,
                   QWidget* parent = nullptr);

    int imageWidth = 600;
    int imageHeight = 400;
    void SetImageSize(int width, int height);
    // The chosen path (with the format's extension when it had none).
    std::string GetPathName() const;

    void accept() override;

private:
    void Browse();
    QLineEdit* m_path = nullptr;
    QComboBox* m_format = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
};

// Saves the image at the path in the format of its extension; empty on success,
// else the message of the failure.
std::string SaveImageFile(const QImage& image, const std::string& path);

// The save dialog of an export: the chosen path, nothing when cancelled.
std::optional<std::string> AskExportPath(QWidget* parent, const std::string& title,
                                         const std::string& proposedPath, const std::string& filter,
                                         const std::string& defaultSuffix);
// The folder of a path with its closing slash; empty for a bare file name.
std::string FolderOf(const std::string& path);

} // namespace kfilter
