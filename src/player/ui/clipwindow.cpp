#include "player/ui/clipwindow.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "forms/forms.h"

#include <cmath>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPixmap>
#include <QSizeGrip>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>
#include <system_error>

namespace kv::player {

namespace {

using namespace kv::forms;

constexpr const char* kWin = "WinClip";
constexpr int kBarHeight = 24; // the status bar, inside the bottom 30 pixels the player leaves free

constexpr core::Rgb kBlack{0, 0, 0};
constexpr core::Rgb kWhite{255, 255, 255};
constexpr core::Rgb kGrey{128, 128, 128};
constexpr core::Rgb kDarkGrey{64, 64, 64};
constexpr core::Rgb kDarkRed{128, 0, 0};

QMediaPlayer* player() {
    return videoPlayer(kWin, "Test");
}

QList<QLabel*> statusLabels() {
    QWidget* bar = widgetOf(kWin, "StatusBar");
    return bar ? bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly) : QList<QLabel*>{};
}

void paintItem(int item, core::Rgb back, core::Rgb fore) {
    const auto labels = statusLabels();
    if (item < 1 || item > labels.size()) {
        return;
    }
    QLabel* l = labels[item - 1];
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(back.r, back.g, back.b));
    pal.setColor(QPalette::WindowText, QColor(fore.r, fore.g, fore.b));
    l->setPalette(pal);
    l->setAutoFillBackground(true);
}

void showTimeLeft(double seconds) {
    setStatusItem(kWin, "StatusBar", 1, "  " + clipTime(seconds));
}

// Closes the media before the window goes, so that nothing keeps playing behind it.
void releaseClip() {
    if (QMediaPlayer* p = player()) {
        p->stop();
        p->setSource(QUrl());
    }
    if (isWindowDefined(kWin)) {
        releaseWindow(kWin);
    }
}

void showInfo() {
    const core::GlobalState& g = core::state();
    core::infoBox("Время: "_w + clipTime(g.TIMECLIP) + "\r\n" + "Размер кадра: "_w + std::to_string(g.AVIDEOWH[0]) +
                      "x" + std::to_string(g.AVIDEOWH[1]),
                  "");
}

// Presses on the status-bar items run their commands.
class ItemClicks : public QObject {
public:
    ItemClicks(QObject* parent, int item) : QObject(parent), item_(item) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            switch (item_) {
            case 1:
                showInfo();
                break;
            case 2:
            case 3:
            case 4:
                CHANGEPLAYERMOD(item_ - 1);
                break;
            case 6:
                releaseClip();
                break;
            default:
                break;
            }
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    int item_;
};

void setUpStatusBar() {
    // The bar keeps the platform's own colours on the black window, so that the time item stays readable.
    if (QWidget* bar = widgetOf(kWin, "StatusBar")) {
        const QPalette platform = QApplication::palette();
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, platform.color(QPalette::Window));
        pal.setColor(QPalette::WindowText, platform.color(QPalette::WindowText));
        bar->setPalette(pal);
        bar->setAutoFillBackground(true);
    }
    const auto labels = statusLabels();
    for (int i = 0; i < labels.size(); ++i) {
        labels[i]->installEventFilter(new ItemClicks(labels[i], i + 1));
        if (i >= 1) {
            labels[i]->setAlignment(Qt::AlignCenter);
        }
    }
    for (int item = 2; item <= 4; ++item) {
        paintItem(item, kBlack, kWhite);
    }
    paintItem(5, kGrey, kWhite);
    paintItem(6, kDarkRed, kWhite);
    // The bar's pointing-hand cursor, when the cursor file is there.
    if (QWidget* bar = widgetOf(kWin, "StatusBar"); bar && QFile::exists("finger.cur")) {
        const QPixmap pm("finger.cur");
        if (!pm.isNull()) {
            bar->setCursor(QCursor(pm, 0, 0));
        }
    }
}

enum class Opened { Yes, Failed, TimedOut };

// Runs the window events until the player has opened the clip, failed, or the time is up.
Opened waitForOpen(QMediaPlayer* p, int timeoutMs) {
    const auto state = [p] {
        switch (p->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            return Opened::Yes;
        case QMediaPlayer::InvalidMedia:
            return Opened::Failed;
        default:
            return Opened::TimedOut;
        }
    };
    if (state() != Opened::TimedOut) {
        return state();
    }
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto conn = QObject::connect(p, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
        if (state() != Opened::TimedOut) {
            loop.quit();
        }
    });
    limit.start(timeoutMs);
    loop.exec();
    QObject::disconnect(conn);
    return state();
}

// Runs the window events until the first frame of the clip has reached the video widget, or the time is up.
// The sink announces a new size while it holds its own lock, so the size is read only after the announcement
// has been passed on through the event queue.
bool waitForFrame(QVideoWidget* video, int timeoutMs) {
    QVideoSink* sink = video->videoSink();
    const auto ready = [sink] { return sink && sink->videoSize().isValid() && !sink->videoSize().isEmpty(); };
    if (!sink) {
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(std::max<qint64>(1, timeoutMs - waited.elapsed()), &loop, &QEventLoop::quit);
        QObject::connect(sink, &QVideoSink::videoSizeChanged, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }
    return ready();
}

} // namespace

std::string clipTime(double seconds) {
    long long s = static_cast<long long>(std::trunc(seconds)) % 86400;
    if (s < 0) {
        s += 86400;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

void RESIZEPLAYER() {
    QWidget* win = widgetOf(kWin);
    if (!win) {
        return;
    }
    const double kfhw = core::state().KFHW;
    const int h = static_cast<int>(win->width() * kfhw) + 30;
    if (win->height() != h) {
        win->resize(win->width(), h); // comes back here once more with the height already right
        return;
    }
    const Rect r = clientRect(kWin);
    const int cw = r.right - r.left, ch = r.bottom - r.top;
    moveAndSizeControl("Test", kWin, 5, 1, cw, std::max(0, ch - 30));
    if (QWidget* bar = widgetOf(kWin, "StatusBar")) {
        bar->setGeometry(0, ch - kBarHeight, cw, kBarHeight);
    }
    if (auto* grip = win->findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly)) {
        grip->move(cw - grip->width(), ch - grip->height());
        grip->raise();
    }
}

void TIMERPLAYER() {
    core::GlobalState& g = core::state();
    g.TIMEEND -= 1;
    showTimeLeft(g.TIMEEND);
    if (g.TIMEEND <= 0) {
        CHANGEPLAYERMOD(3);
    }
}

void CHANGEPLAYERMOD(int nmode) {
    core::GlobalState& g = core::state();
    QMediaPlayer* p = player();
    switch (nmode) {
    case 1:
        if (p) {
            p->play();
        }
        SETPROPERTY(kWin, "tmrPlayer", "Enabled", true);
        break;
    case 2:
        if (p) {
            p->pause();
        }
        SETPROPERTY(kWin, "tmrPlayer", "Enabled", false);
        break;
    case 3:
        if (g.PLAYMODE == 3) {
            return;
        }
        if (p) {
            // Stop, play and pause rewind the clip and leave its first frame on the screen.
            p->stop();
            p->play();
            p->pause();
        }
        g.TIMEEND = g.TIMECLIP;
        showTimeLeft(g.TIMECLIP);
        SETPROPERTY(kWin, "tmrPlayer", "Enabled", false);
        break;
    default:
        return;
    }
    g.PLAYMODE = nmode;
    for (int item = 2; item <= 4; ++item) {
        paintItem(item, item == nmode + 1 ? kDarkGrey : kBlack, kWhite);
    }
}

bool SHOWCLIP(const std::filesystem::path& clip, int openTimeoutMs) {
    core::GlobalState& g = core::state();
    g.KFHW = 0.75;
    g.PLAYMODE = 1;
    g.TIMECLIP = 0;
    g.TIMEEND = 0;
    if (isWindowDefined(kWin)) {
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(clip, ec)) {
        core::stopBox("No", "");
        return false;
    }

    WindowDef w{.name = kWin,
                .kind = WindowKind::Modal,
                .title = "",
                .col = 20,
                .row = 20,
                .width = 300,
                .height = 300,
                .style = NoCaption,
                .back = kBlack,
                .fontName = "Arial",
                .fontSize = 9,
                .onClose =
                    [] {
                        if (QMediaPlayer* p = player()) {
                            p->stop();
                            p->setSource(QUrl());
                        }
                        return true;
                    },
                .onSize = [] { RESIZEPLAYER(); }};
    w.controls = {
        component("Test", 1, 5, 300, 270, "WMPlayer.OCX.7"),
        timer("tmrPlayer", 1000, false).onTick([] { TIMERPLAYER(); }),
        statusBar(
            "StatusBar",
            {{100, "  " + clipTime(0)}, {70, "Старт"_w}, {70, "Пауза"_w}, {70, "Стоп"_w}, {11, ""}, {75, "Выход"_w}})
            .font("Arial", 9),
        hotKey("keyEsc", Modifier::None, 27, [] { releaseClip(); }),
    };
    if (!defineWindow(w)) {
        return false;
    }
    setUpStatusBar();
    QWidget* win = widgetOf(kWin);
    win->setMinimumWidth(290);
    // The window has no frame of its own to drag: a grip in the bottom-right corner resizes it.
    auto* grip = new QSizeGrip(win);
    grip->resize(grip->sizeHint());
    QMediaPlayer* p = player();
    auto* video = qobject_cast<QVideoWidget*>(widgetOf(kWin, "Test"));
    if (!p || !video) {
        releaseWindow(kWin);
        return false;
    }
    video->setContextMenuPolicy(Qt::NoContextMenu);
    p->setSource(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(clip.native()))));
    QElapsedTimer waited;
    waited.start();
    Opened opened = waitForOpen(p, openTimeoutMs);
    if (opened == Opened::Yes && !p->hasVideo()) {
        opened = Opened::Failed; // a sound, or anything else without pictures
    }
    // The player starts by itself once the clip is loaded; the frame size is known with the first frame.
    // (Qt 6.4's GStreamer back end can dead-lock when play is asked for while the clip is still being
    // opened, so it is asked for only now.)
    const auto frameSize = [video] { return video->videoSink() ? video->videoSink()->videoSize() : QSize(); };
    if (opened == Opened::Yes) {
        p->play();
        const int left = std::max(0, openTimeoutMs - static_cast<int>(waited.elapsed()));
        if (!waitForFrame(video, left)) {
            opened = p->mediaStatus() == QMediaPlayer::InvalidMedia ? Opened::Failed : Opened::TimedOut;
        }
    }
    if (!isWindowDefined(kWin)) {
        return false; // released while it was opening
    }
    const QSize frame = frameSize();
    if (opened != Opened::Yes || !frame.isValid() || frame.isEmpty()) {
        releaseClip();
        core::MSGMY(opened == Opened::TimedOut ? "Видеоклип не открылся за отведённое время"_w
                                               : "Не удалось открыть видеоклип"_w);
        return false;
    }
    g.AVIDEOWH = {frame.width(), frame.height()};
    g.KFHW = double(frame.height()) / frame.width();
    win->setMaximumWidth(std::max(frame.width(), win->minimumWidth()));
    win->resize(frame.width(), frame.height() + 30);
    RESIZEPLAYER();

    g.TIMECLIP = p->duration() / 1000.0;
    g.TIMEEND = g.TIMECLIP;
    showTimeLeft(g.TIMECLIP);
    SETPROPERTY(kWin, "tmrPlayer", "Enabled", true);
    activate(kWin); // returns once the window has been released
    return true;
}

} // namespace kv::player
