// SelectCamDlg, "CAM Selection": the simpler CAM chooser. A list of the
// folders directly below the libraries folder and, for the chosen library,
// its CAMs read straight from disk (a file that cannot be read is reported as
// "Corrupted CAM", the others are listed). Like the browser it ends with the
// chosen row's .cam file ("Create CAM" or a double click on a row), lets a row
// be dragged onto the sheet and opens a row's documentation; it has no
// archive. The library chosen last is chosen again at the next opening of the
// run, unless the chip type of new designs changed since: then the chip
// type's family library is.
//
// Profile section "SelectCam": the window placement.
#pragma once

#include "cam/CamBrowserModel.h"
#include "cam/ui/CamChooserDlg.h"

class QPushButton;

class SelectCamDlg : public CamChooserDlg {
    Q_OBJECT
public:
    // chipType: the part index of new designs (0 to 12).
    SelectCamDlg(CamChooserHost host, int chipType, QWidget* parent = nullptr);

    // The library chosen last in this run and the chip type it was chosen for.
    static std::string& LastLibrary();
    static int& LastChipType();

    CListCtrlEx* Libraries() const { return m_libraries; }
    SelectCamListCtrl* List() const { return m_list; }

private:
    void FillLibraryList();
    void SelectLastLibrary();
    void LibraryChosen();
    void FillCamList(const std::string& library);
    void UpdateButtons();
    std::string SelectedPath() const;

    std::string m_librariesFolder;
    CListCtrlEx* m_libraries;
    SelectCamListCtrl* m_list;
    QPushButton* m_documentation;
    QPushButton* m_create;
};
