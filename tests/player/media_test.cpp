// The plan picture window, the sound player and the video window, driven as the test window drives them.

#include "core/cp1251.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/qtdialogs.h"
#include "forms/testing.h"
#include "media_support.h"
#include "player/ui/clipwindow.h"
#include "player/ui/planwindow.h"
#include "player/ui/soundplayer.h"
#include "support/tempdir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <QLabel>
#include <QMediaPlayer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace kv;
using namespace kv::forms;
using namespace kv::player;
using kv::testsupport::TempDir;
using kv::testsupport::waitFor;
using kv::testsupport::writePicture;

namespace {

// Test files are read in place from the source tree, so the build has to define KV_SOURCE_DIR.
const std::filesystem::path kExamples = std::filesystem::path(KV_SOURCE_DIR) / "examples";
const std::filesystem::path kFixtures = std::filesystem::path(KV_SOURCE_DIR) / "tests" / "fixtures";

// Opens in binary mode and truncates, so the file holds exactly these bytes; an empty string
// leaves a zero-length file, which is how the "empty" cases differ from the "missing" ones.
void writeBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A PNG that declares w x h in its header and holds a few bytes of data: no real picture.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
    // PNG stores integers big-endian: each byte is the value shifted down and cut to its low eight
    // bits by the char conversion, most significant byte first.
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The body is the four-letter chunk type followed by its data, so the stored length leaves out
    // those four bytes. The IHDR body is 4 + 4 + 4 + 5 = 17 bytes and is stored as 13; IEND has no
    // data and is stored as 0.
    auto chunk = [&](const std::string& body) {
        // The standard CRC-32 that PNG puts after each chunk. It is taken over the type and the
        // data (not the length), starts at all ones, and is inverted at the end.
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : body) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) {
                // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
                // polynomial is XORed in without a branch.
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return be32(static_cast<uint32_t>(body.size() - 4)) + body + be32(crc ^ 0xFFFFFFFFu);
    };
    // The header is well formed, so a reader that checks only IHDR sees the declared size. The 16
    // zero bytes of IDAT cannot hold the pixels of any size used below.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR" + be32(w) + be32(h) + std::string{8, 2, 0, 0, 0}) +
           chunk("IDAT" + std::string(16, '\0')) + chunk("IEND");
}

// Every test starts with an empty recorder and a 1024 x 768 screen with both factors at 1.28; the
// window sizes expected below are computed from these values.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder().messages.clear();
        core::GlobalState& g = core::state();
        g.NSCRWIDTH = 1024;
        g.NSCRHEIGHT = 768;
        g.KW = g.KH = 1.28;
    }
    // Clears the hook so that a lambda still holding references to a finished test's locals is
    // never called when a later test opens a window.
    void TearDown() override { testhooks::onModalOpen({}); }

    // PLANTEST with the action run on the open window, which is then closed with "Ok".
    PlanResult showPlan(const std::filesystem::path& file, char type, PlanPoint zona,
                        const std::function<void()>& act = {}) {
        // Reset on every call, so opened_ reports only this call's window.
        opened_ = false;
        testhooks::onModalOpen([this, act](const std::string& name) {
            // Windows other than the plan window are left alone and get no Ok click from this
            // hook.
            if (name != "WinPlan") {
                return;
            }
            opened_ = true;
            if (act) {
                act();
            }
            // The plan window is modal, so PLANTEST returns only after this click closes it; the
            // action runs before the click, while the window is still open.
            testhooks::click("WinPlan", "ButOk");
        });
        return PLANTEST(file, type, zona);
    }

    // Returns (-1, -1) when no marker label exists, so a missing marker can be told apart from one
    // placed at the origin.
    static QPoint markerAt() {
        QWidget* m = widgetOf("WinImage", "lblZona");
        return m ? m->pos() : QPoint(-1, -1);
    }

    TempDir tmp_;
    bool opened_ = false;
};

// ---------------------------------------------------------------------------------------------------------
// Plan pictures

TEST_F(MediaTest, PictureAsWideAsTheScreenLessTwentyIsShownOnePixelMoreIsRefused) {
    // The boundary is the screen width minus 20: 1024 - 20 = 1004 is shown, 1005 is refused.
    const struct {
        int width;
        bool shown;
    } cases[] = {{1004, true}, {1005, false}};
    for (const auto& c : cases) {
        // The fixture clears the recorder once per test, so each case clears it again to count
        // only its own messages.
        recorder().messages.clear();
        const std::string file = tmp_.file("w" + std::to_string(c.width) + ".png");
        writePicture(file, c.width, 200);
        int winWidth = 0, winHeight = 0;
        const PlanResult r = showPlan(file, 'P', kNoMarker, [&] {
            winWidth = GETPROPERTY("WinPlan", "Width").toInt();
            winHeight = GETPROPERTY("WinPlan", "Height").toInt();
        });
        EXPECT_EQ(r.shown, c.shown) << c.width;
        EXPECT_EQ(opened_, c.shown) << c.width;
        if (c.shown) {
            EXPECT_EQ(winWidth, c.width);
            EXPECT_EQ(winHeight, 230); // picture height + 30
            EXPECT_TRUE(recorder().messages.empty());
        } else {
            EXPECT_EQ(recorder().messages, std::vector<std::string>{"Размер рисунка большой"_w});
        }
        // After either outcome, no plan window may remain defined.
        EXPECT_FALSE(isWindowDefined("WinPlan"));
    }
}

TEST_F(MediaTest, TallPictureScrollsAndAClickGivesPicturePixels) {
    const std::string file = tmp_.file("tall.png");
    writePicture(file, 400, 1000); // taller than 768 - 100 * 1.28
    int winHeight = 0;
    bool scrollBar = false;
    QPoint afterClick;
    const PlanResult r = showPlan(file, 'P', kNoMarker, [&] {
        winHeight = GETPROPERTY("WinPlan", "Height").toInt();
        // An ASSERT here leaves only the lambda; the hook's Ok click still follows, so the window
        // is closed either way.
        auto* area = qobject_cast<QScrollArea*>(widgetOf("WinImage"));
        ASSERT_NE(area, nullptr);
        scrollBar = area->verticalScrollBar()->isVisible();
        // Scrolls 300 rows down; processing events first lets the new scroll position take effect
        // before the click is delivered.
        area->verticalScrollBar()->setValue(300);
        QCoreApplication::processEvents();
        // The point 40 pixels below the window's top edge is row 340 of the scrolled picture.
        QWidget* img = widgetOf("WinImage", "imgPlan");
        // mapFrom turns the window point (50, 40) into coordinates inside the picture label, so
        // the label's own scroll offset enters the result.
        QTest::mouseClick(img, Qt::LeftButton, {}, img->mapFrom(widgetOf("WinPlan"), QPoint(50, 40)));
        afterClick = markerAt();
    });
    EXPECT_EQ(winHeight, 576); // 768 - 150 * 1.28
    EXPECT_TRUE(scrollBar);
    // AWHPICT holds the picture's width first and its height second.
    EXPECT_EQ(core::state().AWHPICT, (std::array<int, 2>{400, 1000}));
    // PlanPoint stores the row first and the column second: a click at x 50 on row 340 becomes
    // {340, 50}.
    EXPECT_EQ(r.zona, (PlanPoint{340, 50}));
    EXPECT_TRUE(r.markerSet);
    // After a click, the label's top-left corner sits 10 to the left of and 12 above the clicked
    // pixel: 50 - 10 = 40 and 340 - 12 = 328.
    EXPECT_EQ(afterClick, QPoint(40, 328)); // the glyph's centre on the point

    // Opened again, the marker label's top-left corner is at the stored point; no click keeps the point.
    QPoint reopened;
    const PlanResult again = showPlan(file, 'P', r.zona, [&] { reopened = markerAt(); });
    // When the window is reopened, the stored point is used directly as the corner, column as x
    // and row as y, with no offset.
    EXPECT_EQ(reopened, QPoint(50, 340));
    EXPECT_EQ(again.zona, r.zona);
    EXPECT_TRUE(again.markerSet);
}

TEST_F(MediaTest, ZoneQuestionAndOtherQuestionDiffer) {
    const std::string file = tmp_.file("plan.png");
    writePicture(file, 300, 200);
    struct Seen {
        std::string caption;
        bool marker = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        QPoint markerPos;
    };
    // Both question types get the same click at (120, 80), so any difference in the results comes
    // from the type alone.
    const auto open = [&](char type, Seen& seen) {
        return showPlan(file, type, kNoMarker, [&] {
            seen.caption = GETPROPERTY("WinPlan", "lblM", "Caption").toString();
            seen.marker = isControlDefined("lblZona", "WinImage");
            seen.markerPos = markerAt();
            QWidget* img = widgetOf("WinImage", "imgPlan");
            seen.cursor = img->cursor().shape();
            QTest::mouseClick(img, Qt::LeftButton, {}, QPoint(120, 80));
        });
    };
    Seen zone, other;
    const PlanResult rz = open('P', zone);
    const PlanResult ro = open('S', other);
    EXPECT_EQ(zone.caption, std::string("Установите маркер в зону правильного ответа"_w));
    EXPECT_TRUE(zone.marker);
    EXPECT_EQ(zone.markerPos, QPoint(10, 10)); // no marker yet: the label waits in the corner
    EXPECT_EQ(zone.cursor, Qt::CrossCursor);
    // A zone question records the click as {row 80, column 120}.
    EXPECT_EQ(rz.zona, (PlanPoint{80, 120}));
    EXPECT_TRUE(rz.markerSet);

    EXPECT_EQ(other.caption, std::string("Дополнительный рисунок к вопросу"_w));
    EXPECT_FALSE(other.marker);
    EXPECT_NE(other.cursor, Qt::CrossCursor);
    // An 'S' question ignores the click and returns the point it was given.
    EXPECT_EQ(ro.zona, kNoMarker);
    EXPECT_FALSE(ro.markerSet);
    EXPECT_TRUE(ro.shown);
}

// "Ok" answers a click where a person aims, on its middle, delivered to the window so that whatever lies on top
// there takes it. A small picture gets a window wide enough for the whole caption beside the button; a click
// on the picture still records that picture pixel. A picture wider than the screen allows gives the message,
// whose own "Ok" is clicked the same way.
TEST_F(MediaTest, OkAnswersAClickOnItsMiddle) {
    // The real message boxes are used here, so that a too-large picture opens a "WinMsg" window
    // whose button can be clicked.
    QtDialogs boxes; // the program's own message box instead of the recorder
    core::state().dialogs = &boxes;
    const struct {
        int width, height;
        const char* window; // the window that opens
        const char* ok;
    } cases[] = {{120, 90, "WinPlan", "ButOk"}, {400, 300, "WinPlan", "ButOk"}, {1100, 200, "WinMsg", "But1"}};
    for (const auto& c : cases) {
        const std::string file = tmp_.file("p" + std::to_string(c.width) + ".png");
        writePicture(file, c.width, c.height);
        // A point near the far corner shows that window coordinates are mapped to picture pixels
        // over the whole picture, not only near the origin.
        const QPoint pixel(c.width - 7, c.height - 5); // near the picture's bottom-right corner
        std::string opened;
        bool closedByClick = false;
        QRect caption, ok, client;
        int captionNeeds = 0;
        // The click is sent to the top-level window at the mapped point, so it reaches whichever
        // widget is on top there, as a real mouse click would.
        const auto clickAt = [](QWidget* target, QPoint at) {
            QWidget* top = target->window();
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, at));
        };
        testhooks::onModalOpen([&](const std::string& name) {
            opened = name;
            QWidget* top = widgetOf(name)->window();
            if (name == "WinPlan") {
                QWidget* img = widgetOf("WinImage", "imgPlan");
                clickAt(img, pixel);
                auto* m = qobject_cast<QLabel*>(widgetOf(name, "lblM"));
                caption = QRect(m->mapTo(top, QPoint(0, 0)), m->size());
                captionNeeds = m->fontMetrics().horizontalAdvance(m->text());
                client = top->rect();
            }
            QWidget* button = widgetOf(name, c.ok);
            ok = QRect(button->mapTo(top, QPoint(0, 0)), button->size());
            clickAt(button, button->rect().center());
            // True only when the button click itself removed the window.
            closedByClick = !isWindowDefined(name);
            if (!closedByClick) {
                // Releasing the window makes the modal call return, so a missed click fails the
                // checks without hanging the test.
                releaseWindow(name); // never left waiting
            }
        });
        const PlanResult r = PLANTEST(file, 'P', kNoMarker);
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(opened, c.window) << at;
        EXPECT_TRUE(closedByClick) << at;
        EXPECT_FALSE(isWindowDefined(c.window)) << at;
        if (opened == "WinPlan") {
            EXPECT_TRUE(r.shown) << at;
            // The clicked pixel comes back as {y, x}, row first.
            EXPECT_EQ(r.zona, (PlanPoint{pixel.y(), pixel.x()})) << at;
            EXPECT_TRUE(client.contains(caption)) << at;
            EXPECT_FALSE(caption.intersects(ok)) << at;
            // The label must be at least as wide as its text's pixel advance in its own font.
            EXPECT_LE(captionNeeds, caption.width()) << at; // the whole caption shows
        } else {
            EXPECT_FALSE(r.shown) << at;
            EXPECT_EQ(r.zona, kNoMarker) << at;
        }
    }
    testhooks::onModalOpen({});
    // main installs the recorder for every test, so it is put back for the tests that follow.
    core::state().dialogs = &recorder();
}

TEST_F(MediaTest, SecondPlanWhileOneIsOpenDoesNothing) {
    const std::string file = tmp_.file("plan.png");
    writePicture(file, 300, 200);
    // Starts with shown set to true, so a false result shows that the inner call ran and refused
    // to open.
    PlanResult inner{.shown = true, .zona = {}, .markerSet = false};
    showPlan(file, 'P', kNoMarker, [&] { inner = PLANTEST(file, 'P', {50, 60}); });
    EXPECT_FALSE(inner.shown);
    // The refused call hands back the point it was given, unchanged.
    EXPECT_EQ(inner.zona, (PlanPoint{50, 60}));
}

TEST_F(MediaTest, BadPictureFilesGiveAMessageAndNoWindow) {
    const std::string unreadable = "Не удалось прочитать рисунок к вопросу"_w;
    const std::string tooLarge = "Размер рисунка большой"_w;
    const std::string good = tmp_.file("good.png");
    writePicture(good, 400, 300);
    std::ifstream in(good, std::ios::binary);
    // The whole file read into a string; the cut case keeps its first 60 bytes, the signature and
    // the header.
    const std::string goodBytes((std::istreambuf_iterator<char>(in)), {});
    const struct {
        std::string name, bytes;
        bool write;
        std::string message;
    } cases[] = {
        {"missing.png", "", false, unreadable},
        {"empty.png", "", true, unreadable},
        {"text.png", "this is not a picture at all", true, unreadable},
        {"cut.png", goodBytes.substr(0, 60), true, unreadable},         // header and a sliver of data
        {"huge.png", pngHeaderOnly(60000, 60000), true, tooLarge},      // wider than the screen
        {"tallhuge.png", pngHeaderOnly(1000, 60000), true, tooLarge},   // 240 MB of pixels
        {"tallfake.png", pngHeaderOnly(1000, 20000), true, unreadable}, // more pixels than the file can hold
    };
    // Pictures taller than the screen are scrolled rather than refused, so the 1000 x 20000 case
    // passes the size check and fails only when it is read; 1000 x 60000 is refused by size.
    for (const auto& c : cases) {
        recorder().messages.clear();
        const std::string file = tmp_.file(c.name);
        if (c.write) {
            writeBytes(file, c.bytes);
        }
        // A point of {30, 40} is passed in to check that a failed open returns it untouched.
        const PlanResult r = showPlan(file, 'P', {30, 40});
        EXPECT_FALSE(r.shown) << c.name;
        EXPECT_FALSE(opened_) << c.name;
        EXPECT_EQ(r.zona, (PlanPoint{30, 40})) << c.name;
        EXPECT_EQ(recorder().messages, std::vector<std::string>{c.message}) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Sound

TEST_F(MediaTest, WavPlaysThroughTheSoundPlayerWithoutASoundCard) {
    SoundPlayer play1;
    play1.open(kExamples / "signal.wav");
    QCoreApplication::processEvents();
    EXPECT_FALSE(play1.isPlaying()); // opening plays nothing
    play1.play();
    // The position moving past 50 ms shows that playback runs even with no audio device.
    ASSERT_TRUE(waitFor([&] { return play1.positionMs() > 50; }, 10000)) << "the position did not advance";
    ASSERT_TRUE(waitFor([&] { return !play1.isPlaying(); }, 10000));
    // When playback stops by itself, the media must have reached its end and not failed.
    EXPECT_EQ(play1.mediaPlayer()->mediaStatus(), QMediaPlayer::EndOfMedia);
    // As often as the candidate likes: the next press plays it again from the start.
    play1.play();
    // A second play after the end must start again and move on from 0.
    EXPECT_TRUE(waitFor([&] { return play1.isPlaying() && play1.positionMs() > 0; }, 10000));
    play1.stop();
    EXPECT_FALSE(play1.isPlaying());
    // Stop rewinds as well as halts: the position reads 0 at once.
    EXPECT_EQ(play1.positionMs(), 0);
    EXPECT_TRUE(recorder().messages.empty()) << "no device must show no error";
}

TEST_F(MediaTest, MidiAndMp3Play) {
    // A MIDI file of four notes, written here; the MP3 is one frame of silence repeated.
    const std::string mid = tmp_.file("notes.mid");
    std::string track;
    // Each note adds eight bytes to the track.
    for (int note : {60, 64, 67, 72}) {
        track += std::string{0, char(0x90), char(note), 100, 0x60, char(0x80), char(note), 0};
    }
    track += std::string{0, char(0xFF), 0x2F, 0};
    // The track length is written only in the lowest of its four bytes, so the track must stay
    // under 256 bytes: here 4 * 8 + 4 = 36.
    writeBytes(mid, std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" + std::string{0, 0, 0, char(track.size())} +
                        track);
    // The MIDI file and the MP3 go through the same open, play and stop path.
    for (const std::filesystem::path& file : {std::filesystem::path(mid), kFixtures / "tone.mp3"}) {
        SoundPlayer play1;
        play1.open(file);
        play1.play();
        EXPECT_TRUE(waitFor([&] { return play1.positionMs() > 50; }, 10000)) << file;
        play1.stop();
    }
    EXPECT_TRUE(recorder().messages.empty());
}

TEST_F(MediaTest, UnplayableSoundGivesOneMessage) {
    const std::string message = "Звуковой файл не воспроизводится"_w;
    writeBytes(tmp_.file("empty.wav"), "");
    writeBytes(tmp_.file("text.wav"), "not a sound, only words");
    for (const char* name : {"missing.wav", "empty.wav", "text.wav"}) {
        recorder().messages.clear();
        SoundPlayer play1;
        play1.open(tmp_.file(name));
        play1.play();
        // Waits up to 5 s for the first message, which may arrive asynchronously from the player.
        waitFor([] { return !recorder().messages.empty(); }, 5000);
        play1.play(); // a second press reports nothing new
        // Gives a second message 200 ms to appear before the count is checked.
        waitFor([] { return false; }, 200);
        EXPECT_EQ(recorder().messages, std::vector<std::string>{message}) << name;
        EXPECT_FALSE(play1.isPlaying()) << name;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Video

TEST(ClipTime, WholeSecondsModuloADay) {
    // The fraction is dropped and the hours wrap at a day: 3.9 gives 3 s, 3725 gives 1 h 2 min 5
    // s, and 86461 gives 61 s.
    EXPECT_EQ(clipTime(0), "00:00:00");
    EXPECT_EQ(clipTime(3.9), "00:00:03");
    EXPECT_EQ(clipTime(3725), "01:02:05");
    EXPECT_EQ(clipTime(86400 + 61), "00:01:01");
}

TEST_F(MediaTest, ClipWindowCommandsAndCountdown) {
    core::GlobalState& g = core::state();
    // Status bar item 1 carries the remaining time, padded with two leading spaces.
    const auto item1 = [] { return statusItem("WinClip", "StatusBar", 1); };
    const auto timerOn = [] { return GETPROPERTY("WinClip", "tmrPlayer", "Enabled").toBool(); };
    bool opened = false;
    testhooks::onModalOpen([&](const std::string& name) {
        if (name != "WinClip") {
            return;
        }
        opened = true;
        QMediaPlayer* p = videoPlayer("WinClip", "Test");
        // The window is the frame width, and 30 more than the 240-row frame height; KFHW is 240 /
        // 320 = 0.75.
        EXPECT_EQ(GETPROPERTY("WinClip", "Width").toInt(), 320);
        EXPECT_EQ(GETPROPERTY("WinClip", "Height").toInt(), 270);
        EXPECT_DOUBLE_EQ(g.KFHW, 0.75);
        EXPECT_EQ(g.AVIDEOWH, (std::array<int, 2>{320, 240}));
        EXPECT_DOUBLE_EQ(g.TIMECLIP, 3);
        EXPECT_EQ(item1(), "  00:00:03");
        EXPECT_TRUE(timerOn());
        EXPECT_EQ(g.PLAYMODE, 1);

        // Runs the countdown handler once: three seconds left become two.
        testhooks::fireTimer("WinClip", "tmrPlayer");
        EXPECT_EQ(item1(), "  00:00:02");

        // Pause stops the countdown; "Старт" resumes it where it stood.
        QWidget* bar = widgetOf("WinClip", "StatusBar");
        const auto labels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        // The labels are checked by index: 0 is the time item, 1 "Старт", 2 "Пауза", 3 "Стоп" and
        // 5 "Выход".
        ASSERT_EQ(labels.size(), 6);
        QTest::mouseClick(labels[2], Qt::LeftButton); // "Пауза"
        EXPECT_EQ(g.PLAYMODE, 2);
        EXPECT_FALSE(timerOn());
        // The pressed command's label turns dark grey while the others stay black.
        EXPECT_EQ(labels[2]->palette().color(QPalette::Window), QColor(64, 64, 64));
        EXPECT_EQ(labels[1]->palette().color(QPalette::Window), QColor(0, 0, 0));
        EXPECT_TRUE(waitFor([p] { return p->playbackState() == QMediaPlayer::PausedState; }, 3000));
        QTest::mouseClick(labels[1], Qt::LeftButton); // "Старт"
        EXPECT_TRUE(timerOn());
        // The time left stays at two after resuming.
        EXPECT_DOUBLE_EQ(g.TIMEEND, 2);

        // "Стоп" rewinds and resets the countdown; a second "Стоп" does nothing at all.
        QTest::mouseClick(labels[3], Qt::LeftButton);
        // The modes seen here are 1 while playing, 2 after a pause and 3 after a stop.
        EXPECT_EQ(g.PLAYMODE, 3);
        EXPECT_FALSE(timerOn());
        EXPECT_EQ(item1(), "  00:00:03");
        EXPECT_TRUE(waitFor([p] { return p->playbackState() == QMediaPlayer::PausedState; }, 3000));
        // A position under 200 ms shows that the clip was rewound.
        EXPECT_LT(p->position(), 200);
        testhooks::fireTimer("WinClip", "tmrPlayer"); // the countdown's handler run by hand: 2 left
        QTest::mouseClick(labels[3], Qt::LeftButton);
        // The second stop leaves the time left, and the text showing it, at two.
        EXPECT_DOUBLE_EQ(g.TIMEEND, 2);
        EXPECT_EQ(item1(), "  00:00:02");

        // The countdown reaching 0 stops the clip.
        CHANGEPLAYERMOD(1);
        g.TIMEEND = 1;
        testhooks::fireTimer("WinClip", "tmrPlayer");
        EXPECT_EQ(g.PLAYMODE, 3);
        EXPECT_DOUBLE_EQ(g.TIMEEND, 3);

        // Dragging the width keeps the frame's proportions.
        widgetOf("WinClip")->resize(300, 500);
        EXPECT_EQ(GETPROPERTY("WinClip", "Height").toInt(), 255); // 300 * 0.75 + 30
        EXPECT_EQ(GETPROPERTY("WinClip", "Test", "Width").toInt(), 300);
        // The video widget keeps the 0.75 ratio: 300 * 0.75 = 225.
        EXPECT_EQ(GETPROPERTY("WinClip", "Test", "Height").toInt(), 225);

        // The time item tells the duration and the frame size.
        recorder().messages.clear();
        QTest::mouseClick(labels[0], Qt::LeftButton);
        // The duration and the frame size are given as two lines joined by \r\n.
        EXPECT_EQ(recorder().messages, std::vector<std::string>{"Время: 00:00:03\r\nРазмер кадра: 320x240"_w});
        // Closing through "Выход" ends the modal call, so SHOWCLIP returns true and the window is
        // gone.
        QTest::mouseClick(labels[5], Qt::LeftButton); // "Выход"
    });
    EXPECT_TRUE(SHOWCLIP(kFixtures / "clip.avi"));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(isWindowDefined("WinClip"));
}

TEST_F(MediaTest, EscapeClosesTheClipWindow) {
    testhooks::onModalOpen([](const std::string& name) {
        if (name == "WinClip") {
            // Escape alone must close the window and end the call.
            QTest::keyClick(widgetOf("WinClip"), Qt::Key_Escape);
        }
    });
    EXPECT_TRUE(SHOWCLIP(kFixtures / "clip.avi"));
    EXPECT_FALSE(isWindowDefined("WinClip"));
}

TEST_F(MediaTest, BadClipsGiveAMessageAndNoWindow) {
    writeBytes(tmp_.file("empty.avi"), "");
    writeBytes(tmp_.file("text.avi"), "no frames here, only text");
    const std::string cannot = "Не удалось открыть видеоклип"_w;
    const struct {
        std::filesystem::path file;
        int timeoutMs;
        std::string message;
    } cases[] = {
        {tmp_.file("missing.avi"), kClipOpenTimeoutMs, "No"},
        {tmp_.file("empty.avi"), kClipOpenTimeoutMs, cannot},
        {tmp_.file("text.avi"), kClipOpenTimeoutMs, cannot},
        {kExamples / "signal.wav", kClipOpenTimeoutMs, cannot}, // a sound has no frame to show
        {kFixtures / "clip.avi", 1, "Видеоклип не открылся за отведённое время"_w},
    };
    bool opened = false;
    // Any window that opens is released at once, so a wrongly opened window cannot block the loop;
    // opened must still be false at the end.
    testhooks::onModalOpen([&](const std::string& name) {
        opened = true;
        releaseWindow(name);
    });
    for (const auto& c : cases) {
        recorder().messages.clear();
        // Every case must fail, give exactly one message and leave no clip window behind.
        EXPECT_FALSE(SHOWCLIP(c.file, c.timeoutMs)) << c.file;
        EXPECT_EQ(recorder().messages, std::vector<std::string>{c.message}) << c.file;
        EXPECT_FALSE(isWindowDefined("WinClip"));
    }
    EXPECT_FALSE(opened);
}

} // namespace
