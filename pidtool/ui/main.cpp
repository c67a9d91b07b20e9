// KorvanePID: the PID controller design program of the suite.
#include "foundation/ui/GuardedApplication.h"
#include "foundation/ui/UiFeedback.h"
#include "pidtool/ui/MainFrame.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    GuardedApplication qt(argc, argv);
    QApplication::setApplicationName("KorvanePID");
    QApplication::setDesktopFileName("com.korvane.KorvanePID");
    std::unique_ptr<TestModeFeedback> testMode = TestModeFromEnvironment();
    // Only a raw pointer is handed over; testMode keeps the ownership, so the feedback is
    // uninstalled below before the object dies.
    InstallUiFeedback(testMode.get());
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    int code = 0;
    {
        // The inner block destroys app while the Qt application and the feedback still exist.
        // ExitInstance() also runs after a failed start, which returns 0.
        CPIDApp app;
        if (app.InitInstance(args))
            code = QApplication::exec();
        app.ExitInstance();
    }
    InstallUiFeedback(nullptr);
    return code;
}
