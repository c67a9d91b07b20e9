// KorvaneFilter: the filter design program of the suite.
#include "filtertool/ui/CKorvaneFilterApp.h"

#include "foundation/ui/GuardedApplication.h"
#include "foundation/ui/HtmlDlgBase.h"

#include <QIcon>

#include <string>
#include <vector>

static void InitKorvaneFilterResources() {
    Q_INIT_RESOURCE(kfilter);
}

int main(int argc, char** argv) {
    PrepareWebEngine();
    GuardedApplication qt(argc, argv);
    InitKorvaneFilterResources();
    QApplication::setWindowIcon(QIcon(":/kfilter/KorvaneFilter.png"));
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    int code = 1;
    {
        kfilter::CKorvaneFilterApp app;
        if (app.InitInstance(args))
            code = app.Run();
        app.ExitInstance();
    }
    return code;
}
