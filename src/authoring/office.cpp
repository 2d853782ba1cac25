#include "authoring/office.h"

#include "core/cp1251.h"
#include "core/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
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

// Waits a moment until the ended group has gone (its members are reaped by the system).
void waitGroupGone(qint64 leader) {
    for (int i = 0; leader > 0 && i < 100 && ::kill(-static_cast<pid_t>(leader), 0) == 0; ++i) {
        ::usleep(20000);
    }
}

// "-env:UserInstallation=file:///..." for a private profile in the folder.
std::string profileArgument(const std::string& profileFolder) {
    const fs::path profile = kv::core::fsPath(profileFolder);
    return "-env:UserInstallation=" +
           QUrl::fromLocalFile(qs(profile.string())).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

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
    QStringList args;
    for (const auto& a : arguments) {
        args << qs(a);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that the whole tree (the launcher and the office process it starts) can be ended.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(qs(program), args);
    if (!process.waitForStarted(10000)) {
        return run;
    }
    run.started = true;
    const qint64 leader = process.processId();
    const bool finished = process.waitForFinished(std::max(1, timeLimitSeconds) * 1000);
    if (!finished) {
        run.timedOut = true;
        killGroup(leader);
        process.waitForFinished(5000);
    } else {
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        killGroup(leader); // anything the program left behind
    }
    waitGroupGone(leader);
    run.output = process.readAll().toStdString();
    return run;
}

std::optional<int> officeMajorVersion(const Office& office, const OfficeOptions& options,
                                      const std::string& profileFolder) {
    std::vector<std::string> args;
    if (!profileFolder.empty()) {
        args.push_back(profileArgument(profileFolder));
    }
    args.push_back("--version");
    const OfficeRun run = runOffice(office.program, args, options.timeLimitSeconds);
    if (!run.started || run.timedOut) {
        return std::nullopt;
    }
    // "LibreOffice 7.4.7.2 40(Build:2)": the first number after the product name.
    const auto pos = run.output.find_first_of("0123456789");
    if (pos == std::string::npos) {
        return std::nullopt;
    }
    int major = 0;
    for (std::size_t i = pos; i < run.output.size() && std::isdigit(static_cast<unsigned char>(run.output[i])); ++i) {
        major = major * 10 + (run.output[i] - '0');
        if (major > 100000) {
            break;
        }
    }
    return major;
}

HtmlExport exportHtml(const Office& office, const std::string& document, const std::string& outFolder,
                      const std::string& profileFolder, const OfficeOptions& options) {
    HtmlExport result;
    std::error_code ec;
    const fs::path out = kv::core::fsPath(outFolder);
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
    fs::create_directories(kv::core::fsPath(profileFolder), ec);

    const OfficeRun run = runOffice(office.program,
                                    {"--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                                     "--nofirststartwizard", profileArgument(profileFolder), "--convert-to",
                                     "html:HTML (StarWriter)", "--outdir", out.string(), utf8Path(document)},
                                    options.timeLimitSeconds);
    if (!run.started) {
        result.error = std::string("Не могу подключить MS Office."_w);
        return result;
    }
    if (run.timedOut) {
        result.error = std::string("LibreOffice не сохранил документ в HTML за "_w) +
                       std::to_string(options.timeLimitSeconds) + std::string(" с, его работа прервана."_w);
        return result;
    }
    const fs::path stem = kv::core::fsPath(document).stem();
    const fs::path html = out / (stem.string() + ".html");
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
