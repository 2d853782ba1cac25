#include "app/startup.h"

#include "app/entrypoints.h"
#include "app/errorlog.h"
#include "app/translations.h"
#include "core/childgroups.h"
#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/qtext.h"
#include "core/scratch.h"
#include "core/scratchlock.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/resources.h"
#include "forms/layoutprobe.h"
#include "forms/qtdialogs.h"
#include "forms/webengine.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace kv::app {

bool isAuthoringName(std::string_view fileStart) {
    const std::string_view suffix = core::exeSuffix();
    if (suffix.empty()) {
        return fileStart == "Kvarton";
    }
    return core::startsWith(fileStart, std::string("Kvarton") + std::string(suffix));
}

bool wantsErrorLog(std::string_view firstArg) {
    return firstArg.find_first_of("dD") != std::string_view::npos;
}

std::string instanceLockName(std::string_view exePath) {
    // A hash of the path's own bytes: every path gets its own name of fixed length, whatever its characters.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(exePath.data(), qsizetype(exePath.size())), QCryptographicHash::Sha256)
            .toHex();
    return "kvarton-" + hash.toStdString() + ".lock";
}

std::unique_ptr<QLockFile> acquireInstanceLock(std::string_view exePath) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    auto lock = std::make_unique<QLockFile>(dir + "/" + QString::fromStdString(instanceLockName(exePath)));
    lock->setStaleLockTime(0); // only a live holder counts; a lock left by a crash is taken over
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            return nullptr;
        }
        // The lock file cannot be written at all: run without the single-instance guard rather than not at all.
    }
    return lock;
}

namespace {

int gTerminationPipe[2] = {-1, -1};

void onTerminationSignal(int sig) {
    const char byte = static_cast<char>(sig);
    (void)!::write(gTerminationPipe[1], &byte, 1);
}

// A request to end the process (SIGTERM, SIGINT, SIGHUP) removes the scratch folder with everything in it
// before the process ends, so that no test files are left behind in the temp folder.
void endOnTerminationSignals(QObject* parent) {
    if (::pipe(gTerminationPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(gTerminationPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char sig = 0;
        (void)!::read(gTerminationPipe[0], &sig, 1);
        core::killChildGroups();
        const std::string& scratch = core::state().PATHTMP;
        if (!scratch.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(core::fsPath(scratch), ec);
        }
        ::_exit(128 + sig);
    });
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(sig, onTerminationSignal);
    }
}

} // namespace

int MAIN(int argc, char** argv) {
    forms::prepareWebEngine(); // before the application object exists
    QApplication app(argc, argv);
    forms::probe::start(); // a test's layout report; off unless the environment asks for it
    // Qt's standard dialogs (question boxes, file dialogs) in Russian, in both modes.
    installRussianTexts(app);
    core::GlobalState& g = core::state();
    // Every message of the program goes to its own message box and the platform's standard boxes.
    forms::QtDialogs dialogs;
    g.dialogs = &dialogs;
    const std::string firstArg = argc > 1 ? core::fromUtf8(argv[1]) : std::string();

    // Single running instance per executable path.
    g.FILESTARTFULL = formats::runningProgramPath();
    g.FILESTART = core::fileNameOf(g.FILESTARTFULL);
    const std::unique_ptr<QLockFile> lock = acquireInstanceLock(g.FILESTARTFULL);
    if (!lock) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Stop"), QStringLiteral("Program Already Running"),
                        QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        return 1;
    }

    g.errorLog = false;
    g.detailedErrors = false;

    // Global state and the scratch folder.
    std::error_code ec;
    g.PATHAPP = core::fromFsPath(std::filesystem::current_path(ec));
    g.PATHTMP = core::createScratchFolder(core::systemTempFolder());
    core::removeAbandonedScratchFolders(core::systemTempFolder()); // left by killed Kvarton programs
    endOnTerminationSignals(&app);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        g.NSCRWIDTH = screen->geometry().width();
        g.NSCRHEIGHT = screen->geometry().height();
    }

    if (wantsErrorLog(firstArg)) {
        g.errorLog = true;
        g.detailedErrors = true;
        QMessageBox box(QMessageBox::Information, core::toQString("Внимание"_w),
                        core::toQString("Ведется запись журнала ошибок \"ErrorLog.htm\""_w), QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }
    installErrorHandlers();

    int status = 0;
    if (isAuthoringName(g.FILESTART)) {
        CREATETEST();
    } else {
        status = RUNTEST(firstArg);
    }

    core::removeScratchFolderIfEmpty(g.PATHTMP);
    g.dialogs = nullptr;
    return status;
}

} // namespace kv::app
