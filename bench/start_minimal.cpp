// The yardstick of the player's start: the least a Qt program does to show the player's title page. One
// frameless window of the test window's default size (1024 x 758) holding a web view with the same page. With
// KVARTON_EXIT_WHEN_READY=1 it writes "ready" to its standard output and ends the first time its window is on
// the screen, the page has loaded and the event loop waits for input, which is the rule the player follows with
// that variable (src/forms/layoutprobe.h).

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    // As the player prepares the engine: shared contexts, and no sandbox when run as root (as in containers).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view.setFixedSize(1024, 758);
    bool loaded = false, done = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
    view.setHtml(QString::fromUtf8("<body oncontextmenu=\"return false\"><font color=\"#aabbcc\" size=\"6\">"
                                   "<br><br><br><center>Тестирование знаний</center></font></body>"));
    view.show();
    if (qEnvironmentVariable("KVARTON_EXIT_WHEN_READY") == "1") {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app, [&] {
            if (!done && loaded && view.windowHandle() && view.windowHandle()->isExposed()) {
                done = true;
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
                QTimer::singleShot(0, &app, [&view] { view.close(); });
            }
        });
    }
    return app.exec();
}
