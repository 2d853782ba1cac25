#pragma once
// The validation log window "WinLog": the log "testlog.txt" shown by the program itself after a build, so that it
// opens on any machine and reads right whatever the desktop offers. The text is read-only, monospaced, decoded
// from Windows-1251, with its error lines marked; two buttons hand the log's folder or the log itself to the
// desktop (a file manager, a text editor) for an author who wants them.

#include <functional>
#include <string>
#include <string_view>

namespace kv::authoring::ui {

// What the window asks of the desktop. Empty members take the desktop's default handlers (QDesktopServices).
// Each answers false when the desktop could not open the path; the window then says so.
struct LogWindowServices {
    std::function<bool(const std::string& folder)> openFolder;
    std::function<bool(const std::string& file)> openFile;
};

// The lines of the log (Windows-1251) that report an error.
int logErrorCount(std::string_view logText);

// The log's text (Windows-1251) as the page the window shows (Windows-1251): every line escaped and kept as it
// is, the error lines marked.
std::string logPage(std::string_view logText);

// Shows the log file in "WinLog" and returns when the author closes it. testBuilt: whether the build made the test
// (the window's head says so).
void showLogWindow(const std::string& logPath, bool testBuilt, const LogWindowServices& services = {});

} // namespace kv::authoring::ui
