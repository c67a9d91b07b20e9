// KD20Report: the problem dialog for a KD20 that a fatal signal ended. The signal
// handler starts it with the path of the report it wrote; the dialog shows that
// report (the user may add comments, view, save and send it) and ends.
#include "app/ui/CrashDlg.h"
#include "app/ui/ToolsMenu.h"

#include "foundation/FileRead.h"
#include "foundation/Version.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SelectProgramVersion(ProgramId::KD20);
    if (argc != 2)
        return 2;
    const FileReadResult report = ReadRegularFile(argv[1], 1 << 20);
    if (report.status != FileReadResult::Status::Ok)
        return 1;
    std::unique_ptr<TestModeFeedback> testMode = TestModeFromEnvironment();
    InstallUiFeedback(testMode.get());
    CrashDialogSetup setup;
    setup.header = report.data;
    setup.logFolder = Folders::LogFolder();
    setup.reportHost = IniFile(Folders::KD20IniPath())
                           .GetString(kd20::kMakerSection, kCrashReportHostKey, "");
    CrashDlg dialog(setup);
    Feedback().RunDialog(dialog);
    InstallUiFeedback(nullptr);
    return 0;
}
