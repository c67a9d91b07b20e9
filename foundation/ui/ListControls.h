// The list-control bases of the suite's windows.
//
// CListCtrlEx: a report-style list (QTreeWidget without branches) that paints
// a text in its viewport while it holds no rows ("No items to show." until
// SetEmptyText changes it). A cell or column heading whose column is too
// narrow for its text shows the whole text as its tool tip (a tool tip that
// the list set itself goes again once the text fits).
//
// CAutoSizeListCtrl: a CListCtrlEx that keeps its column widths as fractions
// of its width, so that the columns fill the list whenever it is resized, and
// saves and restores the column layout in the profile: for each column i the
// values "ColWidth%d" (its width as a percentage of the list width, rounded)
// and "ColIndex%d" (its display position).
#pragma once

#include <QTreeWidget>

#include <string>
#include <vector>

class Profile;

class CListCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
    void SetEmptyText(const QString& text);
    QString EmptyText() const { return m_emptyText; }

    // The tool tips of the cut cells of rows first .. last (all rows: -1),
    // as above; the list runs it whenever a column's width or a cell changes.
    void UpdateCutTexts(int first = 0, int last = -1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_emptyText;
    bool m_updatingTips = false;
};

class CAutoSizeListCtrl : public CListCtrlEx {
    Q_OBJECT
public:
    explicit CAutoSizeListCtrl(QWidget* parent = nullptr);

    // Sets the columns and their width fractions (any positive weights; they
    // are normalised).
    void SetColumns(const QStringList& titles, const std::vector<double>& weights);
    std::vector<double> ColumnFractions() const { return m_fractions; }
    // The header always drags its sections live in Qt; kept for the callers
    // that call it after a change of the system's drag setting.
    void UpdateHeaderFullDrag() {}

    void SaveState(Profile& profile, const std::string& section) const;
    // False when nothing is stored (the layout stays as it is).
    bool LoadState(const Profile& profile, const std::string& section);
    // Fits the columns to the width by their fractions.
    void FitColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RememberFractions();
    std::vector<double> m_fractions;
    bool m_fitting = false;
};
