// KD20: the schematic design program of the suite.
#include "app/ui/CKD20App.h"
#include "app/ui/Kd20Host.h"
#include "automation/dbus/DbusAutomation.h"

#include "foundation/ui/GuardedApplication.h"
#include "foundation/ui/HtmlDlgBase.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    PrepareWebEngine();
    GuardedApplication qt(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // Declared after the Qt application object, so it is destroyed first, while that object still
    // exists.
    CKD20App app;
    app.SetAutomationService(automation::MakeDbusAutomationService(MakeKd20Host(app)));
    // Stays 0 when InitInstance returns false; Run is then skipped, but ExitInstance is still
    // called.
    int code = 0;
    if (app.InitInstance(args))
        code = app.Run();
    app.ExitInstance();
    return code;
}
