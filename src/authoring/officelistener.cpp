#include "authoring/officelistener.h"

#include "authoring/unohelper_script.h"
#include "core/childgroups.h"
#include "core/state.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <system_error>
#include <unistd.h>

namespace kv::authoring {

namespace fs = std::filesystem;

namespace {

// How long the listener may take to start (creating a new profile takes the longest).
constexpr int kStartSeconds = 60;

QString qs(const std::string& utf8) {
    return QString::fromUtf8(utf8.c_str());
}

// Forgets the group recorded for a process. Qt no longer tells the id of a process that has ended, so the number
// is kept here: a group never forgotten would hold its slot and be ended on a signal, though by then the number
// may be another's.
void forgetGroup(int& group) {
    core::removeChildGroup(group);
    group = 0;
}

// Ends the process and what it left in its group (while the process has not been waited for, its group number
// cannot have been given to another).
void endProcess(std::unique_ptr<QProcess>& process, int& group) {
    if (process) {
        const auto pid = static_cast<int>(process->processId());
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
        process->waitForFinished(2000);
        process.reset();
    }
    forgetGroup(group);
}

// Records the group of a process just started (it leads a group of its own).
void recordGroup(const std::unique_ptr<QProcess>& process, int& group) {
    group = static_cast<int>(process->processId());
    core::addChildGroup(group);
}

// Also sees an end that Qt has not taken notice of yet (the tool has no event loop running meanwhile).
bool alive(const std::unique_ptr<QProcess>& process) {
    return process && process->state() != QProcess::NotRunning && !process->waitForFinished(0);
}

} // namespace

std::string unoPython() {
    if (::access("/usr/bin/python3", X_OK) == 0) {
        return "/usr/bin/python3";
    }
    return QStandardPaths::findExecutable(QStringLiteral("python3")).toStdString();
}

OfficeListener::OfficeListener() = default;

OfficeListener::~OfficeListener() {
    stop();
}

bool OfficeListener::start(const Office& office, const fs::path& scratch, const OfficeOptions& options) {
    office_ = office;
    options_ = options;
    options_.listener = nullptr;
    scratch_ = scratch;
    broken_ = false;
    return launch();
}

bool OfficeListener::running() const {
    return alive(soffice_) && alive(helper_);
}

long long OfficeListener::listenerPid() const {
    return alive(soffice_) ? soffice_->processId() : 0;
}

bool OfficeListener::launch() {
    stop();
    if (core::state().ending) {
        return false;
    }
    std::error_code ec;
    const fs::path program = fs::canonical(office_.program, ec);
    const fs::path bin = program.parent_path() / "soffice.bin";
    const std::string python = unoPython();
    if (ec || ::access(bin.c_str(), X_OK) != 0 || python.empty()) {
        error_ = "no soffice.bin or python3 with the LibreOffice binding";
        return false;
    }
    if (!profile_) {
        profile_ = std::make_unique<OfficeProfile>();
        profile_->acquire(scratch_);
    }
    // Private to this process, this listener object and this start.
    pipeName_ = "kvarton-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
                "-" + std::to_string(++launches_);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const fs::path tmp = scratch_ / "office.tmp";
    fs::create_directory(tmp, ec);
    if (!fs::is_directory(tmp, ec)) {
        error_ = "no scratch folder";
        return false;
    }
    env.insert(QStringLiteral("TMPDIR"), qs(tmp.string()));

    soffice_ = std::make_unique<QProcess>();
    soffice_->setProcessEnvironment(env);
    soffice_->setStandardOutputFile(QProcess::nullDevice());
    soffice_->setStandardErrorFile(QProcess::nullDevice());
    soffice_->setChildProcessModifier(core::groupLeaderSetup());
    soffice_->start(qs(bin.string()),
                    {QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                     QStringLiteral("--norestore"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                     QStringLiteral("--nofirststartwizard"), qs(profileArgument(profile_->folder())),
                     qs("--accept=pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext")});
    if (!soffice_->waitForStarted(10000)) {
        error_ = "soffice.bin did not start";
        soffice_.reset();
        return false;
    }
    recordGroup(soffice_, sofficeGroup_);

    helper_ = std::make_unique<QProcess>();
    helper_->setProcessEnvironment(env);
    helper_->setStandardErrorFile(QProcess::nullDevice());
    helper_->setChildProcessModifier(core::groupLeaderSetup());
    helper_->start(qs(python), {QStringLiteral("-c"), QString::fromUtf8(kUnoHelperScript), qs(pipeName_),
                                QString::number(kStartSeconds)});
    if (!helper_->waitForStarted(10000)) {
        error_ = "the python3 helper did not start";
        stop();
        return false;
    }
    recordGroup(helper_, helperGroup_);
    ready_ = false;
    if (core::state().ending) { // the signal's handling may have missed the processes just started
        stop();
        return false;
    }
    return true;
}

void OfficeListener::stop() {
    if (helper_) {
        helper_->closeWriteChannel();
    }
    endProcess(helper_, helperGroup_);
    endProcess(soffice_, sofficeGroup_);
    ready_ = false;
}

// Waits for a line of the helper within seconds; false when none came or a process died.
bool OfficeListener::request(const std::string& line, std::string& reply) {
    using Clock = std::chrono::steady_clock;
    if (!line.empty() && helper_->write(line.data(), static_cast<qint64>(line.size())) < 0) {
        error_ = "the helper does not take requests";
        return false;
    }
    const int seconds = ready_ ? options_.timeLimitSeconds : kStartSeconds;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!helper_->canReadLine()) {
        if (!running()) {
            // A fresh profile makes LibreOffice end with code 81 to be started again.
            if (!ready_ && soffice_ && soffice_->state() == QProcess::NotRunning && soffice_->exitCode() == 81 &&
                alive(helper_)) {
                error_ = "restart";
                return false;
            }
            error_ = "the listener or its helper ended";
            return false;
        }
        if (Clock::now() > deadline) {
            error_ = "no answer within " + std::to_string(seconds) + " s";
            return false;
        }
        helper_->waitForReadyRead(100);
    }
    const QByteArray answer = helper_->readLine().trimmed();
    reply = answer.toStdString();
    return true;
}

bool OfficeListener::waitReady() {
    if (ready_) {
        return true;
    }
    std::string reply;
    for (int restarts = 0; restarts < 2; ++restarts) {
        if (request({}, reply)) {
            ready_ = reply == "ready";
            if (!ready_) {
                error_ = reply;
            }
            return ready_;
        }
        if (error_ != "restart") {
            return false;
        }
        // Start soffice.bin again on the same pipe; the helper is still trying to connect.
        forgetGroup(sofficeGroup_);
        soffice_->start();
        if (!soffice_->waitForStarted(10000)) {
            return false;
        }
        recordGroup(soffice_, sofficeGroup_);
    }
    return false;
}

bool OfficeListener::convert(const fs::path& document, const fs::path& html) {
    const std::string source = document.string();
    const std::string target = html.string();
    if (broken_ || office_.program.empty() || source.find_first_of("\t\n") != std::string::npos ||
        target.find_first_of("\t\n") != std::string::npos) {
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if ((attempt > 0 || !running()) && !launch()) {
            break;
        }
        std::string reply;
        if (waitReady() && request("convert\t" + source + "\t" + target + "\n", reply)) {
            if (reply == "ok") {
                return true;
            }
            error_ = reply;
            // "gone": the helper lost its connection, the listener ended (the helper may say so before this
            // process can see the listener's end).
            if (!reply.starts_with("gone") && running()) {
                // The listener works but could not convert this document: the one-shot run tries and reports.
                return false;
            }
        }
        stop(); // no answer in time, or a process died: start again once
    }
    stop();
    broken_ = true;
    return false;
}

} // namespace kv::authoring
