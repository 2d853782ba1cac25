// The page view: inline pages, files in Windows-1251, body replacement, caseless ids and page scripts.

#include "core/cp1251.h"
#include "core/fileio.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "forms/webengine.h"
#include "recording_dialogs.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMouseEvent>

#include <algorithm>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::forms;

namespace {

// The test program starts the engine as the program does: its debug lines are off unless asked for.
TEST(WebEngineStart, DebugLinesAreOffUnlessAskedFor) {
    if (qEnvironmentVariableIsSet(kWebEngineLogVariable)) {
        GTEST_SKIP() << kWebEngineLogVariable << " asks for the debug lines";
    }
    EXPECT_FALSE(QLoggingCategory("qt.webenginecontext").isInfoEnabled());
    EXPECT_FALSE(QLoggingCategory("js").isWarningEnabled());
    EXPECT_TRUE(QLoggingCategory("js").isCriticalEnabled()) << "errors of a page's scripts still show";
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--log-level"));
}

class Page : public ::testing::Test {
protected:
    void SetUp() override {
        WindowDef w{.name = "WinWeb", .width = 400, .height = 300};
        w.controls = {component("Browser", 0, 0, 400, 300, "shell.explorer.2")};
        ASSERT_TRUE(defineWindow(w));
        widgetOf("WinWeb")->show();
        view = pageView("WinWeb", "browser");
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        releaseWindow("WinWeb");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::string writeFile(const char* name, const std::string& bytes) {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(kv::core::writeFile(path, bytes));
        return path;
    }
    PageView* view = nullptr;
    QTemporaryDir dir;
};

TEST_F(Page, InlinePageAndCaselessIds) {
    EXPECT_EQ(view->readyState(), 0);
    view->navigate("about: <div id=\"HBUT\" style=\"height:25px\">x</div><div id=\"Obv\">hint</div>");
    ASSERT_TRUE(view->waitLoaded());
    EXPECT_GE(view->readyState(), 3);
    EXPECT_TRUE(view->hasElement("hbut"));
    EXPECT_EQ(view->elementStyleHeight("hbut"), std::optional<std::string>("25px"));
    EXPECT_EQ(view->elementStyleHeight("nothing"), std::nullopt);
    // The pages' own scripts get the same lookup.
    EXPECT_EQ(view->evaluate("document.getElementById('OBV').innerText"), std::optional<std::string>("hint"));
}

TEST_F(Page, BodyReplacementKeepsTheStyleBlockOfTheFile) {
    const std::string file = writeFile("sh.html", "<html><head><style>body{background-color:#123456}"
                                                  "</style></head><body><p>start</p></body></html>");
    view->navigate(file);
    ASSERT_TRUE(view->waitLoaded());
    EXPECT_EQ(view->bodyText(), "start");
    ASSERT_TRUE(view->setBodyHtml("&nbsp;"));
    EXPECT_EQ(view->bodyText(), "\xA0");
    EXPECT_EQ(view->evaluate("getComputedStyle(document.body).backgroundColor"),
              std::optional<std::string>("rgb(18, 52, 86)"));
    ASSERT_TRUE(view->setBodyHtml("<div id=\"hbut\" style=\"height:7px\"></div>"));
    EXPECT_EQ(view->elementStyleHeight("HBUT"), std::optional<std::string>("7px"));
}

TEST_F(Page, Windows1251PageReadsBackThroughInnerText) {
    const std::string text = std::string("Вопрос №1: Ёлка"_w);
    const std::string file = writeFile("q.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                                 "charset=windows-1251\"></head><body>" +
                                                     text + "</body></html>");
    view->navigate(file);
    ASSERT_TRUE(view->waitLoaded());
    EXPECT_EQ(view->bodyText(), text);
}

TEST_F(Page, ClickHandlerOfThePageRuns) {
    view->navigate("about: <body style=\"margin:0\"></body>");
    ASSERT_TRUE(view->waitLoaded());
    ASSERT_TRUE(view->setBodyHtml("<div id=\"b\" style=\"width:200px;height:100px\" "
                                  "onclick=\"this.innerHTML='clicked'\">press</div>"));
    // A real mouse click on the page; the engine takes input through its focus proxy.
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    bool clicked = false;
    for (int attempt = 0; attempt < 50 && !clicked; ++attempt) {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 20));
        clicked = view->bodyText(2000) == "clicked";
        if (!clicked) {
            QTest::qWait(50);
        }
    }
    EXPECT_TRUE(clicked);
}

// Two clicks posted to a button whose handler reads the page: the second click arrives while the first
// handler waits for the page, and must not run the handler inside it.
TEST_F(Page, AHandlerWaitingForThePageIsNotReentered) {
    view->navigate("about: <p>body</p>");
    ASSERT_TRUE(view->waitLoaded());
    int depth = 0, deepest = 0, runs = 0;
    std::vector<std::string> texts;
    ASSERT_TRUE(defineControl("WinWeb", button("butRead", 0, 0, 80, 24).caption("Read").onAction([&] {
        deepest = std::max(deepest, ++depth);
        ++runs;
        texts.push_back(view->bodyText());
        pumpEvents(); // a long handler shows its changes at once, which also lets input through
        --depth;
    })));
    QWidget* b = widgetOf("WinWeb", "butRead");
    b->show();
    const QPointF at(10, 10);
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, b->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    QTest::qWait(300);
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(runs, 1);
    EXPECT_EQ(texts.front(), "body");
}

// A page that runs out of time is not waited for again by every later call; a new page is.
TEST_F(Page, APageThatRanOutOfTimeIsNotWaitedForAgain) {
    std::string big = "about: ";
    for (int i = 0; i < 2000; ++i) {
        big += "<p>line " + std::to_string(i) + "</p>";
    }
    view->navigate(big);
    if (view->waitLoaded(1)) {
        GTEST_SKIP() << "the page loaded within a millisecond";
    }
    EXPECT_FALSE(view->waitLoaded(60000));
    EXPECT_LT(view->readyState(), 4) << "returned at once instead of waiting for the page";
    view->navigate("about: <p>next</p>");
    EXPECT_TRUE(view->waitLoaded());
    EXPECT_EQ(view->bodyText(), "next");
}

} // namespace
