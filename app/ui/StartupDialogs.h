// The three small dialogs of the shell: the start-up dialog ("Welcome to
// KorvaneDesigner2"), the chip-selection page (an HTML table of the thirteen
// part numbers in a web view) and the About box. Their profile values live in
// section "StartUp": "UserChipChoice" (0 continue with the default chip, 1
// view the tutorial, 2 choose a different chip) and "ShowInitialPopup".
#pragma once

#include "foundation/ui/HtmlDlgBase.h"

#include <QDialog>

#include <string>
#include <vector>

class Profile;
class QCheckBox;
class QPushButton;

int GetUserChipChoice(const Profile& profile);
bool GetShowStartupPopup(const Profile& profile);
void SetShowStartupPopup(Profile& profile, bool show);

class StartupDialog : public QDialog {
    Q_OBJECT
public:
    explicit StartupDialog(Profile& profile, QWidget* parent = nullptr);
    ~StartupDialog() override;

    QPushButton* ContinueButton() const { return m_continue; }
    QPushButton* ChooseButton() const { return m_choose; }
    QPushButton* TutorialButton() const { return m_tutorial; }
    QCheckBox* DoNotShowBox() const { return m_doNotShow; }

private:
    void Choose(int choice);

    Profile& m_profile;
    QPushButton* m_continue;
    QPushButton* m_choose;
    QPushButton* m_tutorial;
    QCheckBox* m_doNotShow;
};

// One row of the chip description table, in display order.
struct ChipDescriptionRow {
    const char* heading; // empty: no subheading row before it
    int chipType;
    const char* description;
};
const std::vector<ChipDescriptionRow>& ChipDescriptionTable();

// The rows of the page's table for a preselected chip type: subheading rows
// and chip rows in the system's format. camCount(part name) gives the CAMs
// column.
std::string BuildChipSelectionRows(int selectedChipType,
                                   int (*camCount)(const std::string& partName));
// The whole page: the style sheet, the script and the table.
std::string BuildChipSelectionPage(const std::string& rows);

class ChipSelectionDlg : public HtmlDlgBase {
    Q_OBJECT
public:
    explicit ChipSelectionDlg(int chipType, QWidget* parent = nullptr);
    int GetChipType() const { return m_chipType; }
    // How many CAM types of the library index support the part (none built:
    // every part has 0).
    static void SetCamCounter(int (*counter)(const std::string& partName));

    // OK: reads which row carries the class "selected" (asynchronously), then
    // closes with OK.
    void accept() override;

protected:
    void OnDocumentComplete() override;
    void OnPageEvent(const QString& name, const QString& argument) override;

private:
    int m_chipType;
    bool m_reading = false;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
