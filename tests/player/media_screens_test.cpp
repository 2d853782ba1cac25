// The plan and video windows on a real X display (xvfb-run): the marker glyph is drawn red where it
// belongs and the clip's frames reach the screen. The screenshots are kept in "media-screens" under the
// working folder for a person to look at.

#include "core/state.h"
#include "forms/forms.h"
#include "forms/testing.h"
#include "media_support.h"
#include "player/ui/clipwindow.h"
#include "player/ui/planwindow.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

using namespace kv;
using namespace kv::forms;
using namespace kv::player;
using kv::testsupport::waitFor;

namespace {

const std::filesystem::path kSource(KV_SOURCE_DIR);

QString screensDir() {
    QDir().mkpath("media-screens");
    return QDir("media-screens").absolutePath();
}

int redPixels(const QImage& img, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    }
    return n;
}

TEST(MediaScreens, PlanWindowWithItsMarker) {
    core::GlobalState& g = core::state();
    g.NSCRWIDTH = 1024;
    g.NSCRHEIGHT = 768;
    QImage shot;
    testhooks::onModalOpen([&](const std::string& name) {
        waitFor([] { return false; }, 300); // let the window manager-less display draw it
        shot = widgetOf(name)->grab().toImage();
        testhooks::click(name, "ButOk");
    });
    const PlanPoint stored{150, 200};
    const PlanResult r = PLANTEST(kSource / "examples" / "plan.png", 'P', stored);
    testhooks::onModalOpen({});
    ASSERT_TRUE(r.shown);
    ASSERT_FALSE(shot.isNull());
    shot.save(screensDir() + "/winplan.png");
    EXPECT_EQ(shot.height(), 330);
    EXPECT_GE(shot.width(), 400); // wider when the caption and the button need it
    // The label's top-left corner is at the stored point; the glyph fills its middle.
    EXPECT_GT(redPixels(shot, QRect(stored.col + 3, stored.row + 3, 14, 14)), 40);
    EXPECT_EQ(redPixels(shot, QRect(stored.col + 40, stored.row + 40, 20, 20)), 0);
}

// A picture narrower than the bottom row: the window is as wide as the caption and the button need, the
// picture at its left, the caption whole beside the button.
TEST(MediaScreens, SmallPlanWindowShowsItsWholeCaption) {
    core::GlobalState& g = core::state();
    g.NSCRWIDTH = 1024;
    g.NSCRHEIGHT = 768;
    const QString file = screensDir() + "/small.png";
    kv::testsupport::writePicture(file.toStdString(), 120, 90);
    QImage shot;
    QRect caption, ok;
    testhooks::onModalOpen([&](const std::string& name) {
        waitFor([] { return false; }, 300);
        shot = widgetOf(name)->grab().toImage();
        caption = widgetOf(name, "lblM")->geometry();
        ok = widgetOf(name, "ButOk")->geometry();
        testhooks::click(name, "ButOk");
    });
    const PlanResult r = PLANTEST(file.toStdString(), 'P', kNoMarker);
    testhooks::onModalOpen({});
    ASSERT_TRUE(r.shown);
    ASSERT_FALSE(shot.isNull());
    shot.save(screensDir() + "/winplan-small.png");
    EXPECT_GT(shot.width(), 120);
    EXPECT_EQ(shot.height(), 120);
    EXPECT_LT(caption.right(), ok.left());
    EXPECT_LE(ok.right(), shot.width() - 15);
}

// The clip's ground is blue-green, nothing like the window's black.
int colouredPoints(const QImage& shot) {
    int coloured = 0;
    for (int y = 20; y < 220; y += 10) {
        for (int x = 20; x < 300; x += 10) {
            const QColor c = shot.pixelColor(x, y);
            coloured += c.blue() > 90 && c.green() > 50;
        }
    }
    return coloured;
}

TEST(MediaScreens, ClipWindowShowsTheFrames) {
    QImage shot;
    testhooks::onModalOpen([&](const std::string& name) {
        // The frames come once the pipeline runs, which takes longer on a loaded machine: the screen is looked at
        // until they are there, for up to 20 s.
        QWidget* w = widgetOf(name);
        for (int tries = 0; tries < 100; ++tries) {
            waitFor([] { return false; }, 200);
            const QRect where(w->mapToGlobal(QPoint(0, 0)), w->size());
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(where);
            if (colouredPoints(shot) > 100) {
                break;
            }
        }
        releaseWindow(name);
    });
    ASSERT_TRUE(SHOWCLIP(kSource / "tests" / "fixtures" / "clip.avi"));
    testhooks::onModalOpen({});
    ASSERT_FALSE(shot.isNull());
    shot.save(screensDir() + "/winclip.png");
    EXPECT_EQ(shot.size(), QSize(320, 270));
    EXPECT_GT(colouredPoints(shot), 100) << "no frame of the clip on the screen";
}

} // namespace
