// kvarton-cli: builds test programs from test documents without the authoring window.

#include "app/cli/clicommands.h"
#include "core/childgroups.h"
#include "core/fileio.h"
#include "core/scratch.h"
#include "core/scratchlock.h"
#include "core/state.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// SIGTERM, SIGINT and SIGHUP are taken by a thread of their own (blocked everywhere else, before any other thread
// exists): it ends the office processes of the build, removes the scratch folder with the copy of the author's
// document and the office profile in it, and ends the tool. A test being written is a hidden temporary file that
// never gets its final name; a later build removes it.
void endOnTerminationSignals() {
    static sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&endSignals, sig);
    }
    if (::pthread_sigmask(SIG_BLOCK, &endSignals, nullptr) != 0) {
        return;
    }
    std::thread([] {
        int sig = 0;
        while (::sigwait(&endSignals, &sig) != 0) {
        }
        // Once more after a moment, for an office process that was being started when the signal came; the
        // build goes on meanwhile and may still write into the scratch folder, which is removed until it stays so.
        kv::core::state().ending = true;
        kv::core::killAllChildGroups();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kv::core::killAllChildGroups();
        // The build may still be writing a file into the folder (or making a sub-folder of it) when it is removed:
        // it is removed again until it has stayed away for a while, for at most three seconds.
        const std::string scratch = kv::core::state().PATHTMP;
        int absent = 0;
        for (int i = 0; i < 150 && absent < 5 && !scratch.empty(); ++i) {
            std::error_code ec;
            std::filesystem::remove_all(kv::core::fsPath(scratch), ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            absent = std::filesystem::exists(kv::core::fsPath(scratch), ec) ? 0 : absent + 1;
        }
        ::_exit(128 + sig);
    }).detach();
}

// The toolkit's messages go to the error stream as usual, except the offscreen platform's note that it cannot
// raise a window: the key check's windows are never on a screen, and the note would only puzzle the teacher.
void toolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()")) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    if (type == QtFatalMsg) {
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    endOnTerminationSignals();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    // The key check (of "check" and after a build) drives the test window's controls in a window that is never
    // shown: widgets on the offscreen platform, which needs no display. The tool's own words are kept out of
    // that application's command line, so that none of them is taken for an option of the toolkit.
    const bool checks = !args.empty() && (args[0] == "build" || args[0] == "build-pkd" || args[0] == "check");
    int qtArgc = 3;
    char platform[] = "-platform", offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
    qInstallMessageHandler(toolkitMessage);
    const std::unique_ptr<QCoreApplication> app =
        checks ? std::make_unique<QApplication>(qtArgc, qtArgv) : std::make_unique<QCoreApplication>(argc, argv);
    // Scratch folders left by Kvarton programs that were killed (SIGKILL, a power cut) go first.
    kv::core::removeAbandonedScratchFolders(kv::core::systemTempFolder());
    const int status = kv::app::cli::run(args);
    // A build cut short by an end signal leaves the ending, and the exit status, to the signal's thread.
    while (kv::core::state().ending) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return status;
}
