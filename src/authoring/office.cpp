#include "authoring/office.h"

#include "authoring/officelistener.h"
#include "core/atomicfile.h"
#include "core/childgroups.h"
#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/state.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kv::authoring {

namespace fs = std::filesystem;

namespace {

QString qs(const std::string& utf8) {
    return QString::fromUtf8(utf8.c_str());
}

std::string utf8Path(const std::string& path) {
    return kv::core::fsPath(path).string();
}

// Ends every process of the group that `leader` started.
void killGroup(qint64 leader) {
    if (leader > 0) {
        ::kill(-static_cast<pid_t>(leader), SIGKILL);
    }
}

// A killed process ends only when it is next scheduled: waits (at most two seconds) until nothing of the group is
// left, so that a conversion past its time limit returns only once its processes are really gone.
void awaitGroupGone(qint64 leader) {
    for (int i = 0; i < 200 && leader > 0 && ::kill(-static_cast<pid_t>(leader), 0) == 0; ++i) {
        ::usleep(10000);
    }
}

// The office's environment: its temporary files go to a folder in the scratch folder, so that they go with it
// even when the office is killed.
QProcessEnvironment officeEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::string& scratch = kv::core::state().PATHTMP;
    if (!scratch.empty()) {
        const fs::path tmp = kv::core::fsPath(scratch + "office.tmp");
        std::error_code ec;
        fs::create_directory(tmp, ec);
        if (!ec) {
            env.insert(QStringLiteral("TMPDIR"), qs(tmp.string()));
        }
    }
    return env;
}

// The key of an installation: the resolved program file with its size and time, and those of soffice.bin beside
// it (the launcher script often stays the same across updates).
std::string installationKey(const Office& office) {
    std::error_code ec;
    const fs::path program = fs::canonical(office.program, ec);
    std::string key = ec ? office.program : program.string();
    for (const fs::path& file : {program, program.parent_path() / "soffice.bin"}) {
        struct stat st {};
        if (!file.empty() && ::stat(file.c_str(), &st) == 0) {
            key.append("|").append(std::to_string(st.st_size)).append("|");
            key.append(std::to_string(st.st_mtim.tv_sec)).append(".").append(std::to_string(st.st_mtim.tv_nsec));
        }
    }
    return key;
}

// The leading number of the first number in an answer of "soffice --version".
std::optional<int> majorOf(const std::string& text) {
    const auto pos = text.find_first_of("0123456789");
    if (pos == std::string::npos) {
        return std::nullopt;
    }
    int major = 0;
    for (std::size_t i = pos; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        major = major * 10 + (text[i] - '0');
        if (major > 100000) {
            break;
        }
    }
    return major;
}

} // namespace

std::string profileArgument(const fs::path& profile) {
    return "-env:UserInstallation=" +
           QUrl::fromLocalFile(qs(profile.string())).toString(QUrl::FullyEncoded).toStdString();
}

fs::path userCacheFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) {
        return {};
    }
    const fs::path folder = fs::path(base.toStdString()) / "kvarton";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

OfficeProfile::~OfficeProfile() {
    release();
}

void OfficeProfile::release() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    folder_.clear();
}

void OfficeProfile::acquire(const fs::path& scratch) {
    release();
    constexpr int kKept = 4; // builds at once that each find a ready profile
    if (const fs::path cache = userCacheFolder(); !cache.empty()) {
        for (int n = 1; n <= kKept; ++n) {
            const fs::path lock = cache / ("office-profile-" + std::to_string(n) + ".lock");
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) {
                break;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                lockFd_ = fd;
                folder_ = cache / ("office-profile-" + std::to_string(n));
                return;
            }
            ::close(fd);
        }
    }
    folder_ = scratch / "office.profile";
}

OfficeOptions OfficeOptions::defaults() {
    OfficeOptions o;
    o.installFolders = {"/usr/bin",
                        "/usr/local/bin",
                        "/usr/lib/libreoffice/program",
                        "/usr/lib64/libreoffice/program",
                        "/opt/libreoffice/program",
                        "/snap/bin"};
    // Versioned folders of the LibreOffice packages from its own site: /opt/libreoffice7.6/program and the like.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/opt", ec)) {
        const auto name = entry.path().filename().string();
        if (name.rfind("libreoffice", 0) == 0 && name != "libreoffice") {
            o.installFolders.push_back((entry.path() / "program").string());
        }
    }
    return o;
}

std::optional<Office> START_WORD(const OfficeOptions& options) {
    if (options.searchEnvironmentPath) {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (!found.isEmpty()) {
            return Office{found.toStdString()};
        }
    }
    for (const auto& folder : options.installFolders) {
        const QFileInfo candidate(QDir(qs(folder)), QStringLiteral("soffice"));
        if (candidate.isFile() && candidate.isExecutable()) {
            return Office{candidate.absoluteFilePath().toStdString()};
        }
    }
    return std::nullopt;
}

OfficeRun runOffice(const std::string& program, const std::vector<std::string>& arguments, int timeLimitSeconds) {
    OfficeRun run;
    if (kv::core::state().ending) {
        return run;
    }
    QStringList args;
    for (const auto& a : arguments) {
        args << qs(a);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(officeEnvironment());
    // A group of its own, so that the whole tree (the launcher and the office process it starts) can be ended.
    process.setChildProcessModifier(kv::core::groupLeaderSetup());
    process.start(qs(program), args);
    if (!process.waitForStarted(10000)) {
        return run;
    }
    run.started = true;
    const qint64 leader = process.processId();
    kv::core::addChildGroup(static_cast<int>(leader));
    if (kv::core::state().ending) { // the signal's handling may have missed the process just started
        killGroup(leader);
    }
    const bool finished = process.waitForFinished(std::max(1, timeLimitSeconds) * 1000);
    if (!finished) {
        run.timedOut = true;
        killGroup(leader);
        process.waitForFinished(5000);
        awaitGroupGone(leader);
    } else {
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        killGroup(leader); // anything the program left behind
    }
    kv::core::removeChildGroup(static_cast<int>(leader));
    run.output = process.readAll().toStdString();
    return run;
}

std::optional<int> officeMajorVersion(const Office& office, const OfficeOptions& options, const fs::path& profile) {
    const std::string key = installationKey(office);
    const fs::path cache = userCacheFolder();
    const fs::path cacheFile = cache.empty() ? fs::path() : cache / "office-version";
    if (!cacheFile.empty()) {
        // One line: the installation's key, a tab, the major version.
        const auto known = kv::core::readFile(kv::core::fromFsPath(cacheFile));
        if (known && known->rfind(key + "\t", 0) == 0) {
            if (const auto major = majorOf(known->substr(key.size() + 1))) {
                return major;
            }
        }
    }
    const OfficeRun run = runOffice(office.program, {profileArgument(profile), "--version"}, options.timeLimitSeconds);
    if (!run.started || run.timedOut) {
        return std::nullopt;
    }
    const auto major = majorOf(run.output);
    if (major && !cacheFile.empty()) {
        kv::core::writeFileAtomic(cacheFile, key + "\t" + std::to_string(*major) + "\n");
    }
    return major;
}

HtmlExport exportHtml(const Office& office, const std::string& document, const std::string& outFolder,
                      const fs::path& profile, const OfficeOptions& options) {
    HtmlExport result;
    std::error_code ec;
    const fs::path out = kv::core::fsPath(outFolder);
    fs::remove_all(out, ec);
    fs::create_directory(out, ec);
    const fs::path stem = kv::core::fsPath(document).stem();
    const fs::path html = out / (stem.string() + ".html");

    // The running listener first; the one-shot run when there is none or it could not convert.
    OfficeRun run;
    if (options.listener != nullptr && options.listener->convert(kv::core::fsPath(document), html)) {
        run.started = true;
        run.exitCode = 0;
    } else {
        fs::remove_all(out, ec);
        fs::create_directory(out, ec);
        fs::create_directories(profile, ec);
        run = runOffice(office.program,
                        {"--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nofirststartwizard",
                         profileArgument(profile), "--convert-to", "html:HTML (StarWriter)", "--outdir", out.string(),
                         utf8Path(document)},
                        options.timeLimitSeconds);
    }
    if (!run.started) {
        result.error = std::string("Не могу подключить LibreOffice (soffice)."_w);
        return result;
    }
    if (run.timedOut) {
        result.error = std::string("LibreOffice не сохранил документ в HTML за "_w) +
                       std::to_string(options.timeLimitSeconds) + std::string(" с, его работа прервана."_w);
        return result;
    }
    if (!fs::is_regular_file(html, ec)) {
        result.error = std::string("LibreOffice не смог сохранить документ в HTML."_w);
        if (!run.output.empty()) {
            result.error += "\r\n" + kv::core::fromUtf8(run.output.substr(0, 300));
        }
        return result;
    }
    result.htmlFile = html.string();
    for (const auto& entry : fs::directory_iterator(out, ec)) {
        if (entry.is_regular_file() && entry.path() != html) {
            result.pictures.push_back(entry.path().filename().string());
        }
    }
    std::sort(result.pictures.begin(), result.pictures.end());
    return result;
}

} // namespace kv::authoring
