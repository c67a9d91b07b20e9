#include "foundation/ui/SplashScreen.h"

#include "foundation/Version.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>

#include <memory>

namespace {

struct SplashState {
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<QTimer> timer;
};

SplashState& State() {
    static SplashState state;
    return state;
}

QPixmap SplashPicture() {
    QPixmap pm(420, 200);
    pm.fill(QColor(0x10, 0x4B, 0xAD));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont title("Arial");
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 40, 420, 60), Qt::AlignCenter, QString::fromStdString(GetAppProductName()));
    QFont small("Arial");
    small.setPixelSize(13);
    p.setFont(small);
    p.drawText(QRect(0, 110, 420, 24), Qt::AlignCenter,
               QString::fromStdString("Version " + GetAppVersionText()));
    p.drawText(QRect(0, 150, 420, 24), Qt::AlignCenter, QString::fromStdString(GetAppLegalText()));
    return pm;
}

} // namespace

void ShowSplashScreen() {
    SplashState& s = State();
    if (s.splash)
        return;
    s.splash = std::make_unique<QSplashScreen>(SplashPicture(), Qt::WindowStaysOnTopHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        s.splash->move(g.center() - s.splash->rect().center());
    }
    s.splash->show();
    s.splash->repaint();
    s.timer = std::make_unique<QTimer>();
    s.timer->setInterval(250);
    QObject::connect(s.timer.get(), &QTimer::timeout, [] {
        if (State().splash)
            State().splash->raise();
    });
    s.timer->start();
}

void HideSplashScreen(QWidget* window) {
    SplashState& s = State();
    if (s.splash) {
        s.timer.reset();
        s.splash->hide();
        s.splash.reset();
    }
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

bool IsSplashScreenShown() {
    return State().splash != nullptr;
}
