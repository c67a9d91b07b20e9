/*
 * Inspects live windows for cut texts, overlapping or protruding widgets and clashing drawn texts,
 * and describes each finding as one line of text. Checker walks a window's visible widgets
 * recursively and measures them with their own style and font. Sweeper applies it to windows that
 * an action opens: a timer keeps calling it, even inside a modal dialog's event loop, and it
 * checks each window, presses the buttons leading further and closes it. Windows must be shown and
 * laid out before they are measured, since hidden children are passed over.
 */
#include "foundation/ui/LayoutCheck.h"

#include "foundation/DrawnTextLog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QComboBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

// Items of a view looked at (a long list is cut alike everywhere).
constexpr int kMaxItems = 400;

// Line breaks become spaces so that a fault stays on one line.
QString Quoted(const QString& s) {
    QString one = s;
    one.replace('\n', ' ');
    return "\"" + one + "\"";
}

// Widgets whose children are their own parts, placed by Qt.
bool HasOwnParts(const QWidget* w) {
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QHeaderView*>(w) ||
           qobject_cast<const QScrollBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QMenu*>(w) || w->inherits("QCalendarWidget") ||
           w->inherits("QWebEngineView");
}

bool IsQtPart(const QWidget* w) {
    return w->objectName().startsWith("qt_");
}

// The names of the parts of Qt's own file dialog (its folder list, file views,
// name field and buttons), which a file dialog of the program's own class keeps.
const QSet<QString>& QtFileDialogParts() {
    // Built once, on first use, from a file dialog that is never shown. The native dialog must be
    // turned off, as the widgets to be named exist only in Qt's own version.
    static const QSet<QString> names = [] {
        QSet<QString> found;
        QFileDialog probe;
        probe.setOption(QFileDialog::DontUseNativeDialog);
        for (const QWidget* part : probe.findChildren<QWidget*>())
            if (!part->objectName().isEmpty())
                found.insert(part->objectName());
        return found;
    }();
    return names;
}

// A widget of a file dialog of the program's own class that is one of Qt's parts of
// it (or lies in one): the desktop's dialog stands for those, only the program's own
// fields are checked.
bool IsPartOfQtFileDialog(const QWidget* w) {
    const QWidget* window = w->window();
    if (!qobject_cast<const QFileDialog*>(window))
        return false;
    // Climbs from the widget to just below the window, so a nameless widget inside a Qt part
    // counts too, while the window itself does not.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (QtFileDialogParts().contains(p->objectName()))
            return true;
    return false;
}

// Widgets that lie over others by design.
bool Floats(const QWidget* w) {
    return qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QRubberBand*>(w) ||
           qobject_cast<const QFocusFrame*>(w);
}

// Walk uses this to let the contents of a scroll area reach beyond its viewport, which is what
// scrolling is for.
bool IsViewport(const QWidget* w) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

// Child widgets that are windows of their own, such as dialogs with a parent, are left out: their
// positions are not relative to this parent.
QList<QWidget*> VisibleChildren(const QWidget* parent) {
    QList<QWidget*> out;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->isVisible())
            out.push_back(w);
    }
    return out;
}

// Gives the title's rectangle in the box's own coordinates, as the style would place it. Without a
// title the rectangle is null and intersects nothing, so FramedBy then asks only that the widget
// lies inside the box.
QRect GroupBoxTitle(const QGroupBox* box) {
    if (box->title().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = box->alignment();
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                        box);
}

// A widget wholly inside a sibling group box and clear of its title is
// framed by the box.
bool FramedBy(const QWidget* w, const QWidget* other) {
    const auto* box = qobject_cast<const QGroupBox*>(other);
    if (!box || !box->geometry().contains(w->geometry()))
        return false;
    // The widget's geometry is in the common parent's coordinates, so the title is moved there
    // first: a title at 9,0 in a box at 10,20 is compared at 19,20.
    const QRect title = GroupBoxTitle(box).translated(box->pos());
    return !title.intersects(w->geometry());
}

// Width of the widest line. A mnemonic's ampersand takes no room, so "&Open" measures like "Open".
int TextWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.size(Qt::TextShowMnemonic, line).width());
    return widest;
}

// Gathers the faults of one window. Run walks the whole widget tree; CheckDrawnTexts can also be
// called alone for a painting the caller supplies, with Faults giving the outcome.
class Checker {
public:
    explicit Checker(QWidget* window) : m_window(window) {}

    QStringList Run() {
        Walk(m_window);
        return m_faults;
    }
    QStringList Faults() const { return m_faults; }

private:
    // The checks report through here, so parts of Qt's file dialog are measured like other widgets
    // but their faults are dropped at this one place.
    void Fault(const QWidget* w, const QString& what) {
        if (IsPartOfQtFileDialog(w))
            return;
        m_faults.push_back(WindowName(m_window) + ": " +
                           (w == m_window ? QString("window") : WidgetName(w)) + ": " + what);
    }

    void Walk(QWidget* parent) {
        // Comes before the test for own parts: a combo box or button still has its painting
        // checked, and only its children are skipped.
        CheckDrawnTexts(parent);
        if (HasOwnParts(parent))
            return;
        const QList<QWidget*> kids = VisibleChildren(parent);
        const QRect room = parent->rect();
        for (int i = 0; i < kids.size(); ++i) {
            QWidget* a = kids[i];
            // Geometry is relative to the parent, whose rect starts at 0,0. In a parent of 200 x
            // 100, a child at 150,10 of 60 x 20 reaches 10 pixels past the right edge and is
            // reported.
            if (!IsViewport(parent) && !Floats(a) && !room.contains(a->geometry()))
                Fault(a, QString("lies outside its parent (%1 in %2 x %3)")
                             .arg(RectText(a->geometry()))
                             .arg(room.width())
                             .arg(room.height()));
            // Starting at i + 1 compares each pair once, so an overlap is reported a single time,
            // under the earlier child.
            for (int j = i + 1; j < kids.size(); ++j) {
                QWidget* b = kids[j];
                if (Floats(a) || Floats(b) || (IsQtPart(a) && IsQtPart(b)))
                    continue;
                // Siblings that share pixels are accepted only where one is a group box framing
                // the other; the test runs both ways because either may come first among the
                // children.
                if (!a->geometry().intersects(b->geometry()) || FramedBy(a, b) || FramedBy(b, a))
                    continue;
                Fault(a, QString("overlaps %1 (%2 and %3)")
                             .arg(WidgetName(b), RectText(a->geometry()), RectText(b->geometry())));
            }
        }
        for (QWidget* kid : kids) {
            CheckTexts(kid);
            Walk(kid);
        }
    }

    static QString RectText(const QRect& r) {
        return QString("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    void Cut(const QWidget* w, const QString& text, int need, int room) {
        Fault(w, QString("text %1 is cut (needs %2 pixels, has %3)")
                     .arg(Quoted(text))
                     .arg(need)
                     .arg(room));
    }

    // The chain picks one check by widget type; a type without a branch gets no text check here,
    // though its painting was or will be checked by Walk. Item views are tested apart from the
    // chain. A header is an item view as well, but its texts are sections rather than cells, so
    // CheckItemView passes it to CheckHeader.
    void CheckTexts(QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w))
            CheckLabel(label);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            CheckButton(button, QStyle::SE_PushButtonContents);
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            CheckButton(check, QStyle::SE_CheckBoxContents);
        else if (auto* radio = qobject_cast<QRadioButton*>(w))
            CheckButton(radio, QStyle::SE_RadioButtonContents);
        else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly && !tool->text().isEmpty() &&
                tool->sizeHint().width() > tool->width())
                Cut(tool, tool->text(), tool->sizeHint().width(), tool->width());
        } else if (auto* box = qobject_cast<QGroupBox*>(w))
            CheckGroupBox(box);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            CheckCombo(combo);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            CheckLineEdit(edit);
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w))
            CheckItemView(view);
    }

    void CheckLabel(QLabel* label) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const QRect room = label->contentsRect();
        // A wrapped label can trade width for height, so only the height needed at its present
        // width matters.
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            if (need > label->height())
                Fault(label, QString("text %1 is cut (needs %2 pixels of height, has %3)")
                                 .arg(Quoted(label->text()))
                                 .arg(need)
                                 .arg(label->height()));
            return;
        }
        // The size hint includes the label's margins and is compared with the full width. The
        // height test uses the bare font height against the contents rectangle, so one line of
        // text must fit inside the margins.
        const QSize need = label->sizeHint();
        if (need.width() > label->width())
            Cut(label, label->text(), need.width(), label->width());
        else if (label->fontMetrics().height() > room.height())
            Fault(label, QString("text %1 is cut (needs %2 pixels of height, has %3)")
                             .arg(Quoted(label->text()))
                             .arg(label->fontMetrics().height())
                             .arg(room.height()));
    }

    // The style tells how much room the given button kind leaves for its contents, without frame
    // or indicator. An icon costs its width plus a gap of 4: a text of 70 pixels with a 16 pixel
    // icon needs 90, and is cut in a room of 85.
    void CheckButton(QAbstractButton* button, QStyle::SubElement contents) {
        if (button->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(contents, &option, button);
        int need = TextWidth(button->fontMetrics(), button->text());
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
        if (need > room.width())
            Cut(button, button->text(), need, room.width());
    }

    void CheckGroupBox(QGroupBox* box) {
        if (box->title().isEmpty())
            return;
        // The title and the frame's inset at either end of it.
        const int need = TextWidth(box->fontMetrics(), box->title()) +
                         2 * box->fontMetrics().averageCharWidth();
        if (need > box->width())
            Cut(box, box->title(), need, box->width());
    }

    // Measures just the current text, not the other entries of the list. It is plain text, where
    // an ampersand is drawn as it stands, hence horizontalAdvance and not TextWidth.
    void CheckCombo(QComboBox* combo) {
        const QString text = combo->currentText();
        if (text.isEmpty())
            return;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = text;
        const QRect room = combo->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        int need = combo->fontMetrics().horizontalAdvance(text);
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            need += combo->iconSize().width() + 4;
        if (need > room.width())
            Cut(combo, text, need, room.width());
    }

    // An edit the user can type in may scroll its text, and a tool tip can show the whole of it,
    // so only read-only edits without one are held to their width. With a width of 100, a frame of
    // 1 and no text margins, 100 - 2 - 4 leaves 94 pixels.
    void CheckLineEdit(QLineEdit* edit) {
        if (!edit->isReadOnly() || edit->text().isEmpty() || !edit->toolTip().isEmpty())
            return;
        // The frame and the edit's own margin of 2 pixels on either side.
        const int frame = edit->hasFrame()
                              ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit)
                              : 0;
        const QMargins m = edit->textMargins();
        const int room = edit->width() - 2 * frame - 4 - m.left() - m.right();
        const int need = edit->fontMetrics().horizontalAdvance(edit->displayText());
        if (need > room)
            Fault(edit, QString("shows only part of %1 (needs %2 pixels, has %3) and has no tool tip")
                            .arg(Quoted(edit->displayText()))
                            .arg(need)
                            .arg(room));
    }

    void CheckItemView(QAbstractItemView* view) {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        if (auto* tree = qobject_cast<QTreeView*>(view); tree && !tree->isHeaderHidden())
            CheckHeader(tree->header());
        if (auto* table = qobject_cast<QTableView*>(view))
            CheckHeader(table->horizontalHeader());
        // The focus frame margin plus one pixel is the space Qt's common style keeps on either
        // side of an item's text.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        int seen = 0;
        // Rows in the order shown, the children of expanded tree items included.
        auto* tree = qobject_cast<QTreeView*>(view);
        // Always the index of column 0, from which the inner loop reaches the other columns. An
        // empty model gives an invalid index and the loop does not start. The limit counts rows,
        // not cells.
        QModelIndex row = model->index(0, 0, view->rootIndex());
        while (row.isValid() && seen < kMaxItems) {
            for (int c = 0; c < model->columnCount(row.parent()); ++c) {
                if (tree && tree->isColumnHidden(c))
                    continue;
                CheckCell(view, model->index(row.row(), c, row.parent()), margin);
            }
            ++seen;
            if (tree)
                row = tree->indexBelow(row);
            else
                row = model->index(row.row() + 1, 0, row.parent());
        }
    }

    void CheckCell(QAbstractItemView* view, const QModelIndex& index, int margin) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || !index.data(Qt::ToolTipRole).toString().isEmpty())
            return;
        const QRect rect = view->visualRect(index);
        // A cell without width, as in a hidden column, shows no text that could be cut.
        if (rect.width() <= 0)
            return;
        // Takes off what is drawn beside the text. A cell 100 wide with a margin of 3 has 94; a 16
        // pixel icon leaves 74, and a check box of 13 leaves 57.
        int room = rect.width() - 2 * margin;
        if (!index.data(Qt::DecorationRole).isNull())
            room -= view->iconSize().isValid() ? view->iconSize().width() + 4
                                              : view->style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
        if (index.data(Qt::CheckStateRole).isValid())
            room -= view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
        // The model may give a cell its own font, for instance bold, which needs more room than
        // the view's.
        QFont font = view->font();
        if (const QVariant f = index.data(Qt::FontRole); f.isValid())
            font = f.value<QFont>();
        const int need = TextWidth(QFontMetrics(font), text);
        if (need > room)
            Fault(view, QString("cell %1 (row %2, column %3) is cut (needs %4 pixels, has %5) and "
                                "has no tool tip")
                            .arg(Quoted(text))
                            .arg(index.row())
                            .arg(index.column())
                            .arg(need)
                            .arg(room));
    }

    void CheckHeader(QHeaderView* header) {
        QAbstractItemModel* model = header->model();
        if (!model || !header->isVisible())
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Here s is a logical index, which the section calls and headerData both take, so sections
        // the user has moved still match their texts.
        for (int s = 0; s < header->count(); ++s) {
            if (header->isSectionHidden(s) || header->sectionSize(s) <= 0)
                continue;
            const QString text = model->headerData(s, header->orientation()).toString();
            if (text.isEmpty() ||
                !model->headerData(s, header->orientation(), Qt::ToolTipRole).toString().isEmpty())
                continue;
            int need = TextWidth(header->fontMetrics(), text) + 2 * margin;
            // The sort arrow takes room only in the section it is shown in, so a header can be cut
            // just while its column is sorted.
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == s)
                need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
            if (need > header->sectionSize(s))
                Fault(header, QString("column header %1 is cut (needs %2 pixels, has %3)")
                                  .arg(Quoted(text))
                                  .arg(need)
                                  .arg(header->sectionSize(s)));
        }
    }

public:
    // What the widget draws while paint runs, as the drawn-text log hears it.
    void CheckDrawnTexts(QWidget* w, const std::function<void()>& paint) {
        // Whatever the log hears between Listen and Take is put down to w, so paint should draw
        // nothing that belongs to another widget.
        DrawnTextLog& log = DrawnTextLog::Instance();
        log.Listen();
        paint();
        const std::vector<DrawnText> texts = log.Take();
        for (const std::string& clash : FindTextClashes(texts, true))
            Fault(w, QString::fromStdString(clash));
    }

private:
    // Paints the widget alone (without its children): what the log hears is
    // the widget's own painting.
    void CheckDrawnTexts(QWidget* w) {
        // There is nothing to paint on in a pixmap without area, and a web view's page is not
        // painted as widgets are.
        if (w->width() <= 0 || w->height() <= 0 || w->inherits("QWebEngineView"))
            return;
        QPixmap canvas(w->size());
        CheckDrawnTexts(w, [&] {
            // Leaving DrawChildren out of the flags keeps the children's texts from being counted
            // here and again when Walk reaches them.
            w->render(&canvas, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        });
    }

    QWidget* m_window;
    QStringList m_faults;
};

} // namespace

QStringList CheckWindowLayout(QWidget* window) {
    return Checker(window).Run();
}

// The view's window serves only to name the fault; its other widgets are not looked at.
QStringList CheckPaintedTexts(QWidget* view, const std::function<void()>& paint) {
    Checker checker(view->window());
    checker.CheckDrawnTexts(view, paint);
    return checker.Faults();
}

QString WindowName(const QWidget* window) {
    if (!window->windowTitle().isEmpty())
        return Quoted(window->windowTitle());
    if (!window->objectName().isEmpty())
        return window->objectName();
    return window->metaObject()->className();
}

// Gives a path from the outermost named parent down to the widget, leaving out nameless parents,
// Qt's parts and the window. An unnamed label "Size" inside a widget named options becomes
// options/QLabel "Size".
QString WidgetName(const QWidget* widget) {
    auto own = [](const QWidget* w) {
        // Drops the three characters of the "qt_" prefix.
        if (!w->objectName().isEmpty())
            return IsQtPart(w) ? w->objectName().mid(3) : w->objectName();
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        else if (auto* box = qobject_cast<const QGroupBox*>(w))
            text = box->title();
        const QString cls = w->metaObject()->className();
        return text.isEmpty() ? cls : cls + " " + Quoted(text);
    };
    QStringList parts{own(widget)};
    for (const QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !IsQtPart(p))
            parts.prepend(p->objectName());
    return parts.join("/");
}

namespace {

// (A file dialog of the program's own, one that adds its fields to Qt's, is checked.)
bool IsQtStandardDialog(const QWidget* w) {
    // Comparing the meta object matches QFileDialog itself but not a subclass with its own
    // Q_OBJECT, whereas the casts and inherits also match subclasses.
    return w->metaObject() == &QFileDialog::staticMetaObject || qobject_cast<const QColorDialog*>(w) ||
           qobject_cast<const QFontDialog*>(w) || w->inherits("QAbstractPrintDialog") ||
           w->inherits("QPrintPreviewDialog") || w->inherits("QPageSetupDialog");
}

// Closes what an action opened, checking each window on the way.
class Sweeper {
public:
    Sweeper(WindowSweep& result, int maxWindows, const QString& pictures)
        : m_result(result), m_max(maxWindows), m_pictures(pictures) {
        // Windows already visible when the sweep starts belong to the caller and are neither
        // checked nor closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_before.insert(w);
    }

    // One look at the top-level windows: a window seen for the first time
    // settles until the next look; a settled one is checked and closed.
    void Tick() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || m_before.contains(w) || w->inherits("QTipLabel"))
                continue;
            if (qobject_cast<QMenu*>(w) || w->windowType() == Qt::Popup) {
                w->close();
                continue;
            }
            // These are dismissed unchecked and do not count towards the maximum. Every class
            // accepted by the test is a QDialog, which the cast below depends on.
            if (IsQtStandardDialog(w)) {
                m_done.insert(w);
                static_cast<QDialog*>(w)->reject();
                continue;
            }
            if (!m_seen.contains(w)) {
                m_seen.insert(w);
                continue;
            }
            // A dialog may stay through many ticks while its buttons are pressed, so m_done keeps
            // it from being checked twice. Once the maximum is reached, further windows are still
            // closed but no longer checked.
            if (!m_done.contains(w)) {
                m_done.insert(w);
                if (m_result.windows.size() < m_max) {
                    m_result.windows.push_back(WindowName(w));
                    m_result.faults += CheckWindowLayout(w);
                    if (!m_pictures.isEmpty())
                        SaveWindowPicture(w, m_pictures);
                    if (auto* dialog = qobject_cast<QDialog*>(w))
                        m_pending[w] = FurtherDialogButtons(*dialog);
                }
            }
            // A modal dialog waits while another one lies over it.
            QWidget* top = QApplication::activeModalWidget();
            // A modal dialog that was open before the sweep does not count as lying over this one:
            // it is never closed here, so waiting for it would not end.
            if (top && top != w && w->isModal() && !m_before.contains(top))
                continue;
            // Its buttons that open further dialogs are pressed one by one from
            // the event loop (a press from here would open a dialog whose loop
            // never sees this timer), then it closes.
            QList<QPointer<QPushButton>>& pending = m_pending[w];
            // At most one button is pressed per tick, and unusable ones are discarded. A dialog
            // with "Font..." and "Colors..." is noted on one tick, checked and Font pressed on the
            // next; once that dialog has gone Colors is pressed, and a later tick closes the first
            // dialog.
            bool pressed = false;
            while (!pending.isEmpty() && !pressed) {
                const QPointer<QPushButton> button = pending.takeFirst();
                if (button && button->isVisible() && button->isEnabled() &&
                    m_result.windows.size() < m_max) {
                    QTimer::singleShot(0, button, [button] { button->click(); });
                    pressed = true;
                }
            }
            if (pressed)
                continue;
            // Closing is asked for once. If the window is still visible at the next look it
            // refused, and hiding it also ends a dialog's exec loop, so the action can go on.
            if (!m_closing.contains(w)) {
                m_closing.insert(w);
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                else
                    w->close();
            } else {
                w->hide(); // it would not close
            }
        }
    }

    // The dialog's buttons that open a further dialog: their texts end in
    // "...", as the desktop's convention has it.
    static QList<QPointer<QPushButton>> FurtherDialogButtons(QDialog& dialog) {
        QList<QPointer<QPushButton>> buttons;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text().endsWith("..."))
                buttons.push_back(button);
        return buttons;
    }

    // Must pass over the same windows as Tick does; a tool tip counted here would keep the final
    // loop busy although Tick leaves it alone.
    bool Idle() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !m_before.contains(w) && !w->inherits("QTipLabel"))
                return false;
        return true;
    }

private:
    // A reference to the caller's result, which has to outlive the sweeper.
    WindowSweep& m_result;
    int m_max;
    QString m_pictures;
    // The stages of a window: there before the sweep, seen once, checked or dismissed, and asked
    // to close.
    QSet<QWidget*> m_before, m_seen, m_done, m_closing;
    QHash<QWidget*, QList<QPointer<QPushButton>>> m_pending;
};

} // namespace

WindowSweep CheckWindowsOpenedBy(const std::function<void()>& action, int maxWindows,
                                 const QString& pictures) {
    WindowSweep result;
    Sweeper sweeper(result, maxWindows, pictures);
    QTimer timer;
    timer.setInterval(25);
    QObject::connect(&timer, &QTimer::timeout, [&sweeper] { sweeper.Tick(); });
    timer.start();
    // This may block in a dialog's exec; the timer then fires within that nested loop and closes
    // the dialog, which lets the action return. Windows opened without blocking are still there
    // afterwards and are handled by the loop below.
    action();
    // What the action left open: a bounded number of looks.
    for (int look = 0; look < 200 && !sweeper.Idle(); ++look) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        sweeper.Tick();
    }
    timer.stop();
    return result;
}

// Characters other than letters, digits, "-" and "_" become "_", so the title can serve as a file
// name: "Page setup: A4" is saved as Page_setup__A4.png. Existing pictures are kept, the next one
// of that name ending in -2, then -3.
void SaveWindowPicture(QWidget* window, const QString& folder) {
    QString name = window->windowTitle().isEmpty() ? window->metaObject()->className()
                                                   : window->windowTitle();
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != '-' && c != '_')
            c = '_';
    QDir().mkpath(folder);
    QString path = folder + "/" + name + ".png";
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + "/" + name + "-" + QString::number(n) + ".png";
    window->grab().save(path);
}

QStringList ButtonsWithoutPicture(const QToolBar* bar) {
    QStringList missing;
    // Asking for the pixmap at the bar's own icon size finds an action without an icon as well as
    // one whose icon yields no image.
    for (QAction* action : bar->actions())
        if (!action->isSeparator() && action->icon().pixmap(bar->iconSize()).isNull())
            missing.push_back(action->text());
    return missing;
}
