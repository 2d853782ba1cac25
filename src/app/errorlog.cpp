/*
 * Records unexpected failures in an HTML log and ends the process. installErrorHandlers hands
 * uncaught exceptions to onTerminate and SIGSEGV, SIGFPE, SIGILL and SIGBUS to onFatalSignal;
 * while the log is on, it also fills fixed buffers with the log path and the start of a record,
 * for the signal handler to use without allocating. onTerminate writes a full record through
 * writeErrorLog, which formats it with formatErrorRecord, then shows the error and exits with 1.
 * The signal path uses errorLog and FILESTARTFULL as they stood when installErrorHandlers ran.
 */
#include "app/errorlog.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/fileio.h"
#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <typeinfo>
#include <unistd.h>

namespace kv::app {

namespace {

// Set during static initialisation on a monotonic clock, so "Time since start" counts from about
// process start and ignores changes to the wall clock.
const auto kStart = std::chrono::steady_clock::now();

// A text of the log as HTML: shown as text, each line break a break of the page.
std::string logText(std::string_view text) {
    std::string out;
    // Escaping comes first, then \r is dropped, so "a\r\nb" and "a\nb" both become "a<br>\r\nb"
    // and a lone \r disappears.
    for (const char c : core::htmlEscape(text)) {
        if (c == '\n') {
            out += "<br>\r\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string hostName() {
    char buf[256] = {};
    // One byte less than the zeroed buffer is passed, so a name cut at the limit still ends in a
    // zero; on failure the record shows "?".
    if (gethostname(buf, sizeof buf - 1) != 0) {
        return "?";
    }
    return buf;
}

std::string userName() {
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
        return pw->pw_name;
    }
    const char* env = std::getenv("USER");
    return env ? env : "?";
}

std::string logPath() {
    const std::string& full = core::state().FILESTARTFULL;
    const std::size_t slash = full.find_last_of('/');
    // The log sits beside the running program, e.g. "/opt/k/Kvarton" gives "/opt/k/ErrorLog.htm";
    // a path without a slash falls back to PATHAPP.
    const std::string folder = slash == std::string::npos ? core::state().PATHAPP : full.substr(0, slash);
    return folder + "/ErrorLog.htm";
}

std::string backtraceText() {
    void* frames[64];
    // At most 64 frames; backtrace_symbols returns one block holding every string, so a single
    // free releases it, and a null result gives an empty trace.
    const int n = backtrace(frames, 64);
    char** names = backtrace_symbols(frames, n);
    std::string out;
    for (int i = 0; names != nullptr && i < n; ++i) {
        out += names[i];
        out += '\n';
    }
    std::free(names);
    return out;
}

// Pre-formatted pieces for the signal handler, which may call only async-signal-safe functions.
char gSignalLogPath[4096];
char gSignalRecordHead[2048];

void onFatalSignal(int sig) {
    const char* what = sig == SIGSEGV  ? "Segmentation fault"
                       : sig == SIGFPE ? "Arithmetic error"
                       : sig == SIGILL ? "Illegal instruction"
                       : sig == SIGBUS ? "Bus error"
                                       : "Fatal signal";
    const char prefix[] = "Kvarton: unexpected error: ";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, what, std::strlen(what));
    (void)!write(STDERR_FILENO, "\n", 1);
    if (gSignalLogPath[0] != 0) {
        // open, write and close are async-signal-safe, unlike stdio; O_APPEND puts the record
        // after any earlier ones.
        const int fd = open(gSignalLogPath, O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd >= 0) {
            (void)!write(fd, gSignalRecordHead, std::strlen(gSignalRecordHead));
            (void)!write(fd, what, std::strlen(what));
            (void)!write(fd, "</p>\r\n", 6);
            close(fd);
        }
    }
    // _exit runs no atexit handlers or static destructors, which must not run from a signal
    // handler; the code is 128 plus the signal, e.g. 139 for SIGSEGV.
    _exit(128 + sig);
}

void showErrorWindow(const std::string& text) {
    std::fprintf(stderr, "Kvarton: unexpected error: %s\n", core::toUtf8(text).c_str());
    // A message box needs a widget application; with none, or with a plain QCoreApplication, the
    // error goes to stderr only.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), core::toQString(text));
    }
}

[[noreturn]] void onTerminate() {
    std::string text = "Unknown error";
    std::string details;
    // Rethrowing is the only way to reach what(); an exception not derived from std::exception, or
    // a terminate without one, keeps "Unknown error" and empty details.
    if (const std::exception_ptr ex = std::current_exception()) {
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            text = core::fromUtf8(e.what());
            details = typeid(e).name();
        } catch (...) {
        }
    }
    writeErrorLog(text, details, backtraceText());
    showErrorWindow(text);
    _exit(1);
}

} // namespace

std::string formatErrorRecord(std::string_view errorText, std::string_view details, std::string_view trace) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - kStart).count();
    std::string r = "<hr>\r\n<p><b>" + core::formatDate(core::today()) + " " + core::nowTime() + "</b><br>\r\n";
    r += "Program: " + logText(core::pathText(core::state().FILESTARTFULL)) + "<br>\r\n";
    r += "Computer: " + logText(core::fromUtf8(hostName())) + "<br>\r\n";
    r += "User: " + logText(core::fromUtf8(userName())) + "<br>\r\n";
    r += "Time since start: " + std::to_string(elapsed) + " s<br>\r\n";
    r += "Error: <b>" + logText(errorText) + "</b><br>\r\n";
    if (core::state().detailedErrors && !details.empty()) {
        r += "Details: " + logText(details) + "<br>\r\n";
    }
    r += "Called from:<br>\r\n<pre>" + logText(trace) + "</pre></p>\r\n";
    return r;
}

void writeErrorLog(std::string_view errorText, std::string_view details, std::string_view trace) {
    if (!core::state().errorLog) {
        return;
    }
    const std::string path = logPath();
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) {
        return;
    }
    // A position of 0 is taken to mean an empty file, so the HTML head with its windows-1251
    // charset goes in once, before the first record.
    if (std::ftell(f) == 0) {
        const char head[] = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                            "<title>ErrorLog</title></head><body>\r\n";
        std::fwrite(head, 1, sizeof head - 1, f);
    }
    const std::string record = formatErrorRecord(errorText, details, trace);
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
}

void installErrorHandlers() {
    std::set_terminate(onTerminate);
    gSignalLogPath[0] = 0;
    if (core::state().errorLog) {
        // snprintf truncates to the fixed buffers; both texts are frozen now, so the signal
        // handler uses the path and program as they were at installation.
        std::snprintf(gSignalLogPath, sizeof gSignalLogPath, "%s", logPath().c_str());
        const std::string head =
            "<hr>\r\n<p><b>" + core::formatDate(core::today()) + " " + core::nowTime() +
            " (start)</b><br>\r\nProgram: " + logText(core::pathText(core::state().FILESTARTFULL)) +
            "<br>\r\nComputer: " + core::fromUtf8(hostName()) + "<br>\r\nUser: " + core::fromUtf8(userName()) +
            "<br>\r\nError: ";
        std::snprintf(gSignalRecordHead, sizeof gSignalRecordHead, "%s", head.c_str());
    }
    for (int sig : {SIGSEGV, SIGFPE, SIGILL, SIGBUS}) {
        std::signal(sig, onFatalSignal);
    }
}

} // namespace kv::app
