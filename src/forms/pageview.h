#pragma once
// The page view: the embedded HTML view of the test window, with the few operations the player performs
// on it. Every operation is synchronous for the caller: it lets timers and the page engine run while it
// waits (but not the user's input, which waits until the caller is done) and gives up after a time limit.
//
//     PageView* v = pageView("WinTest", "Browser");
//     v->navigate("about: <p>Title</p>");
//     while (v->readyState() < 3) pumpEvents();
//     v->setBodyHtml("&nbsp;");
//     std::string h = v->elementStyleHeight("hbut"); // finds id "HBUT" as well
//
// Texts are Windows-1251. Element ids are matched without regard to letter case in every page shown here,
// including by the pages' own scripts (document.getElementById).

#include <QWebEngineView>

#include <optional>
#include <string>

namespace kv::forms {

class PageView : public QWebEngineView {
public:
    explicit PageView(QWidget* parent = nullptr);

    // "about:" followed by an HTML fragment shows the fragment; anything else is a file path or a URL.
    // Returns at once; readyState() tells when the page is there. waitLoaded() waits for it.
    void navigate(const std::string& target);
    // 0 before any page, 1 while loading, 4 when loaded (3 is never reported on its own).
    int readyState() const { return readyState_; }
    // Waits until the page has loaded or the time limit has passed; true when it has loaded. A page that
    // has once run out of time is not waited for again (every later call returns at once) until the next
    // navigation, so that a page that never finishes does not hold up each operation after it.
    bool waitLoaded(int timeoutMs = 10000);

    // Replaces the inner HTML of the body; returns when the new body is in place.
    bool setBodyHtml(const std::string& html, int timeoutMs = 5000);
    // Inner text of the body as shown.
    std::string bodyText(int timeoutMs = 5000);
    // Whether an element with that id (any letter case) exists.
    bool hasElement(const std::string& id, int timeoutMs = 5000);
    // The style height of the element with that id (any letter case): the text last set, "" when unset,
    // nothing when there is no such element.
    std::optional<std::string> elementStyleHeight(const std::string& id, int timeoutMs = 5000);
    // Runs a script in the page and returns its result as text (nothing on time-out or error).
    std::optional<std::string> evaluate(const std::string& script, int timeoutMs = 5000);

private:
    int readyState_ = 0;
    bool gaveUp_ = false; // the current page ran out of time in waitLoaded
};

} // namespace kv::forms
