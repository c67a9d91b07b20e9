// CamBrowserDlg: the dialog in which the user picks a CAM to insert. A tree of
// library views (by chip type, by function, the archive and the grade
// folders; CamBrowserTree over CamLibraryIndex) and the CAMs of the selected
// item, one row per module id, drawn for the active chip (grey: it does not
// support the chip; black with a dark green "Approved": approved; blue: the
// rest). "Create CAM" or a double click on a row ends the dialog with the
// row's .cam file chosen (the record that supports the active chip); a row
// dragged onto the sheet is placed while the browser waits (CamChooserDlg);
// "Archive CAM" copies the row's CAMs into the archive; "Documentation" opens
// the row's documentation.
//
// Profile section "CamBrowser": "LastSelectedNode" (the selected item's path,
// each text followed by "/") and the window placement.
#pragma once

#include "cam/CamBrowserModel.h"
#include "cam/ui/CamChooserDlg.h"

#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CamBrowserDlg : public CamChooserDlg {
    Q_OBJECT
public:
    explicit CamBrowserDlg(CamChooserHost host, QWidget* parent = nullptr);
    ~CamBrowserDlg() override;

    // The new-CAM command for a chosen file, after the dialog has ended: a
    // file that cannot be opened is reported ("Cannot load CAM") and nothing
    // is created. The result of create otherwise.
    static bool CreateCam(const std::string& camPath,
                          const std::function<bool(const std::string&)>& create);

    QTreeWidget* Tree() const { return m_tree; }
    SelectCamListCtrl* List() const { return m_list; }
    // The tree item of a path ("Chip Type/KorvaneZephan"); null when none.
    QTreeWidgetItem* FindItem(const std::string& path) const;

protected:
    void SaveState() override;
    // Draws the rows again for the active chip (a drop may have changed it).
    void DragEnded() override;

private:
    void BuildTreeItems(CamBrowserItem& model, QTreeWidgetItem* parent);
    CamBrowserItem* ModelOf(const QTreeWidgetItem* item) const;
    const CamBrowserNode* SelectedNode() const;
    const CamBrowserRow* SelectedRow() const;
    void SelectNodeByPath(const std::string& path);
    void FillCamList();
    void ShowRowsForActiveChip();
    void UpdateButtons();
    void CreateSelected();
    void OpenDocumentation();
    void ArchiveSelected();

    CamBrowserTree m_model;
    std::vector<CamBrowserRow> m_rows;
    QTreeWidget* m_tree;
    SelectCamListCtrl* m_list;
    QPushButton* m_create;
    QPushButton* m_documentation;
    QPushButton* m_archive;
};
