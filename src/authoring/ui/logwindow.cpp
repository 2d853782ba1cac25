/*
 * Shows the build's validation log in a modal window. The file is read, split into lines by
 * linesOf, counted for error lines and turned into an HTML page with those lines highlighted, and
 * the page is set into a read-only rich text control. The status label's text and colour come from
 * testBuilt and the error count. Two buttons hand the folder or the file to the services, which
 * fall back to QDesktopServices when a member is empty, and a failure is reported in a message
 * box. layOut is the resize handler and also runs once after the window is defined.
 */
#include "authoring/ui/logwindow.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/qtext.h"
#include "core/text.h"
#include "forms/forms.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace kv::authoring::ui {

namespace {

using namespace kv::forms;

constexpr const char* kWin = "WinLog";
constexpr int kWidth = 760;
constexpr int kHeight = 520;
constexpr int kMargin = 10;
constexpr int kButtonHeight = 26;
constexpr core::Rgb kBack{200, 200, 200};
constexpr core::Rgb kButton{230, 230, 230};
constexpr core::Rgb kButtonHot{255, 255, 255};
constexpr core::Rgb kFailed{160, 0, 0};
constexpr core::Rgb kBuilt{0, 100, 0};

// A line counts as an error when the word appears anywhere in it, so a line that merely quotes the
// word is also counted and highlighted.
bool isErrorLine(std::string_view line) {
    return line.find("Ошибка"_w) != std::string_view::npos;
}

// The lines of a text with CR LF or LF breaks; a final break ends the last line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    // Worked cases: "a\r\nb\n" gives "a" and "b"; "a\n\nb" gives "a", "" and "b"; text without a
    // break gives one line; empty text gives no lines.
    while (!text.empty()) {
        const auto lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // Only one trailing CR is dropped, so CR LF and LF logs split alike, while a lone CR
        // inside a line is kept.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // With no LF left, the rest was the last line and the loop ends; otherwise scanning
        // resumes after the break, so a final break adds no empty line.
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    return lines;
}

bool openWithDesktop(const std::string& path) {
    // Returns the desktop's answer, which is false when no handler opened the path; the window
    // turns that into a message.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(core::pathToQString(path)));
}

std::string statusText(bool testBuilt, int errors) {
    // A built test ignores the error count; otherwise, for example, 3 errors give the text with
    // "3" and the hint about red lines.
    if (testBuilt) {
        return "Тест создан."_w;
    }
    if (errors == 0) {
        return "Тест не создан."_w;
    }
    return "Тест не создан. Ошибок в журнале: "_w + std::to_string(errors) + " (выделены красным)."_w;
}

// Places the controls for the window's present size.
void layOut() {
    if (!isControlDefined("butClose", kWin)) {
        return; // the window is still being defined
    }
    // moveAndSizeControl takes top before left: "lblFile" gets top 34 and left kMargin, the
    // reverse of its label() definition.
    const Rect r = clientRect(kWin);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // The top of the button row, e.g. 520 - 10 - 26 = 484 for a client height of 520.
    const int buttons = h - kMargin - kButtonHeight;
    moveAndSizeControl("lblStatus", kWin, kMargin, kMargin, w - 2 * kMargin, 22);
    moveAndSizeControl("lblFile", kWin, 34, kMargin, w - 2 * kMargin, 20);
    // The log fills the space down to a margin above the buttons, never less than 40 high: 484 -
    // 10 - 58 = 416 at that height.
    moveAndSizeControl("rtxLog", kWin, 58, kMargin, w - 2 * kMargin, std::max(40, buttons - kMargin - 58));
    moveAndSizeControl("butFolder", kWin, buttons, kMargin, 150, kButtonHeight);
    moveAndSizeControl("butEdit", kWin, buttons, kMargin + 160, 190, kButtonHeight);
    // The close button stays at the right edge: at width 760 its left is 760 - 10 - 120 = 630.
    moveAndSizeControl("butClose", kWin, buttons, w - kMargin - 120, 120, kButtonHeight);
}

} // namespace

int logErrorCount(std::string_view logText) {
    // Uses the same line split as logPage, so the count matches the highlighted lines; empty text
    // gives 0.
    const auto lines = linesOf(logText);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), isErrorLine));
}

std::string logPage(std::string_view logText) {
    std::string page = "<html><body>";
    for (const std::string_view line : linesOf(logText)) {
        // An empty line becomes &nbsp; so its paragraph keeps a line's height; other lines are
        // escaped so that "<" or "&" in the log is not read as markup.
        const std::string text = line.empty() ? std::string("&nbsp;") : core::htmlEscape(line);
        if (isErrorLine(line)) {
            page += "<p style=\"margin:0; white-space:pre-wrap; background-color:#ffd8d8; color:#a00000; "
                    "font-weight:bold\">" +
                    text + "</p>";
        } else {
            page += "<p style=\"margin:0; white-space:pre-wrap\">" + text + "</p>";
        }
    }
    return page + "</body></html>";
}

void showLogWindow(const std::string& logPath, bool testBuilt, const LogWindowServices& given) {
    // A copy, so the defaults fill empty members without touching the caller's services.
    LogWindowServices services = given;
    if (!services.openFolder) {
        services.openFolder = openWithDesktop;
    }
    if (!services.openFile) {
        services.openFile = openWithDesktop;
    }
    // A missing or unreadable log shows as an empty page with 0 errors.
    const std::string text = core::readFile(logPath).value_or(std::string());
    const int errors = logErrorCount(text);
    const std::string folder = core::folderOf(logPath);

    WindowDef w{.name = kWin,
                .kind = WindowKind::Modal,
                .title = "Журнал проверки теста"_w,
                .width = kWidth,
                .height = kHeight,
                .style = NoMinimize,
                .back = kBack,
                .fontName = "Arial",
                .fontSize = 10,
                .centered = true,
                .onSize = layOut};
    // The buttons are defined at 0,0; layOut places them once the window exists.
    auto windowButton = [](const char* name, const std::string& caption) {
        return button(name, 0, 0, 120, kButtonHeight).caption(caption).flat().back(kButton).hot(kButtonHot);
    };
    w.controls = {
        label("lblStatus", kMargin, kMargin, kWidth - 2 * kMargin, 22)
            .caption(statusText(testBuilt, errors))
            .font("Arial", 11, true)
            .color(testBuilt ? kBuilt : kFailed)
            .transparent(),
        label("lblFile", kMargin, 34, kWidth - 2 * kMargin, 20)
            .caption("Файл журнала: "_w + core::pathText(logPath))
            .transparent(),
        richText("rtxLog", kMargin, 58, kWidth - 2 * kMargin, 400)
            .font("Lucida Console", 10)
            .back(core::Rgb{255, 255, 255})
            .readOnly(),
        windowButton("butFolder", "Открыть папку"_w)
            .tooltip("Показать папку с журналом в файловом менеджере"_w)
            .onAction([services, folder] {
                // The lambdas hold their own copies of the services and paths.
                if (!services.openFolder(folder)) {
                    core::MSGMY("Не удалось открыть папку с журналом:"_w + "\r\n" + core::pathText(folder) + "\r\n" +
                                "На этом компьютере не задан файловый менеджер."_w);
                }
            }),
        windowButton("butEdit", "Открыть в редакторе"_w)
            .tooltip("Открыть журнал в текстовом редакторе"_w)
            .onAction([services, logPath] {
                if (!services.openFile(logPath)) {
                    core::MSGMY("Не удалось открыть журнал в редакторе:"_w + "\r\n" + core::pathText(logPath) + "\r\n" +
                                "На этом компьютере не задана программа для текстовых файлов."_w);
                }
            }),
        windowButton("butClose", "Закрыть"_w).onAction([] { releaseWindow(kWin); }),
        hotKey("keyEsc", Modifier::None, 27, [] { releaseWindow(kWin); }),
    };
    // On failure nothing is shown and no message is given.
    if (!defineWindow(w)) {
        return;
    }
    // The minimum size keeps the button row and the log apart; below it, the log's 40-pixel floor
    // applies.
    if (QWidget* win = widgetOf(kWin)) {
        win->setMinimumSize(520, 300);
    }
    SETPROPERTY(kWin, "rtxLog", "Html", logPage(text));
    // The controls were defined at design positions (the buttons at 0,0), so they are placed once
    // for the real client size.
    layOut();
    setFocus("butClose", kWin);
    activate(kWin);
}

} // namespace kv::authoring::ui
