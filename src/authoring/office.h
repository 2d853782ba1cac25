#pragma once
// LibreOffice as the word processor that saves a test document as HTML. Each conversion runs its own headless
// soffice with a private profile in the scratch folder, so an office suite the author has open neither blocks
// the conversion nor takes it over, and no soffice process outlives the call that started it.

#include <optional>
#include <string>
#include <vector>

namespace kv::authoring {

struct OfficeOptions {
    bool searchEnvironmentPath = true;       // look for soffice in the folders of PATH first
    std::vector<std::string> installFolders; // then in these folders (UTF-8 paths)
    int timeLimitSeconds = 120;              // a run of soffice that takes longer is ended

    // The folders LibreOffice installs to on Linux.
    static OfficeOptions defaults();
};

// The office program found by START_WORD.
struct Office {
    std::string program; // full path of soffice (UTF-8)
};

// Finds soffice: in PATH, then in the usual install folders. Nothing when it is not installed.
std::optional<Office> START_WORD(const OfficeOptions& options = OfficeOptions::defaults());

// Major version read from "soffice --version" ("LibreOffice 7.4.7.2 ..." gives 7); nothing when soffice does
// not answer with a version. With a profile folder (a path, core/fileio.h) the call keeps away from the profile of
// an office suite the author runs.
std::optional<int> officeMajorVersion(const Office& office, const OfficeOptions& options,
                                      const std::string& profileFolder = {});

// Oldest LibreOffice whose HTML export the converter is written for.
inline constexpr int kMinOfficeVersion = 7;

struct OfficeRun {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs the program with the arguments in a process group of its own and waits at most the time limit; the
// whole group is ended before returning, whether the program finished, failed or ran out of time.
OfficeRun runOffice(const std::string& program, const std::vector<std::string>& arguments, int timeLimitSeconds);

struct HtmlExport {
    std::string error;                 // empty on success
    std::string htmlFile;              // the written HTML file (UTF-8 path)
    std::vector<std::string> pictures; // bare names of the picture files written beside it
};

// Saves `document` as HTML into `outFolder` (created when missing; paths as in core/fileio.h),
// with the soffice profile kept in `profileFolder`.
HtmlExport exportHtml(const Office& office, const std::string& document, const std::string& outFolder,
                      const std::string& profileFolder, const OfficeOptions& options);

} // namespace kv::authoring
