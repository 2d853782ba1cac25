#pragma once
// LibreOffice as the word processor that saves a test document as HTML. Each conversion runs its own headless
// soffice with a private profile in the scratch folder, so an office suite the author has open neither blocks
// the conversion nor takes it over, and no soffice process outlives the call that started it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv::authoring {

class OfficeListener;

struct OfficeOptions {
    bool searchEnvironmentPath = true;       // look for soffice in the folders of PATH first
    std::vector<std::string> installFolders; // then in these folders (UTF-8 paths)
    int timeLimitSeconds = 120;              // a run of soffice that takes longer is ended
    OfficeListener* listener = nullptr;      // converts first when set (see officelistener.h)

    // The folders LibreOffice installs to on Linux.
    static OfficeOptions defaults();
};

// The office program found by START_WORD.
struct Office {
    std::string program; // full path of soffice (UTF-8)
};

// Finds soffice: in PATH, then in the usual install folders. Nothing when it is not installed.
std::optional<Office> START_WORD(const OfficeOptions& options = OfficeOptions::defaults());

// A LibreOffice profile for the conversions of one build. LibreOffice takes seconds to create a profile, so a
// few are kept per user in the cache folder and reused; a profile is held under a lock while it is used, so
// that builds running at the same time never share one. When all are taken, or the cache folder cannot be used,
// a new one is made in the scratch folder. The lock is released with the object.
class OfficeProfile {
public:
    OfficeProfile() = default;
    ~OfficeProfile();
    OfficeProfile(const OfficeProfile&) = delete;
    OfficeProfile& operator=(const OfficeProfile&) = delete;

    // Takes a profile: a free one of the cache folder, else scratch / "office.profile".
    void acquire(const std::filesystem::path& scratch);
    void release();
    const std::filesystem::path& folder() const { return folder_; }
    bool cached() const { return lockFd_ >= 0; }

private:
    std::filesystem::path folder_;
    int lockFd_ = -1;
};

// The folder in which the program keeps what it learns once per user: $XDG_CACHE_HOME/kvarton, or
// ~/.cache/kvarton; created when missing. Empty when there is none.
std::filesystem::path userCacheFolder();

// "-env:UserInstallation=file:///..." for a profile in the folder.
std::string profileArgument(const std::filesystem::path& profile);

// Major version read from "soffice --version" ("LibreOffice 7.4.7.2 ..." gives 7); nothing when soffice does
// not answer with a version. The answer is kept in the cache folder per installation (the program's path, size
// and time), so soffice is asked once after it is installed or updated. The call runs soffice with the profile,
// away from the profile of an office suite the author runs.
std::optional<int> officeMajorVersion(const Office& office, const OfficeOptions& options,
                                      const std::filesystem::path& profile);

// Oldest LibreOffice whose HTML export the converter is written for.
inline constexpr int kMinOfficeVersion = 7;

struct OfficeRun {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs the program with the arguments in a process group of its own and waits at most the time limit for it
// to end; then whatever the program left running in its group is ended (without waiting for it to vanish).
OfficeRun runOffice(const std::string& program, const std::vector<std::string>& arguments, int timeLimitSeconds);

struct HtmlExport {
    std::string error;                 // empty on success
    std::string htmlFile;              // the written HTML file (UTF-8 path)
    std::vector<std::string> pictures; // bare names of the picture files written beside it
};

// Saves `document` as HTML into `outFolder` (created when missing; paths as in core/fileio.h),
// with the soffice profile kept in `profile`.
HtmlExport exportHtml(const Office& office, const std::string& document, const std::string& outFolder,
                      const std::filesystem::path& profile, const OfficeOptions& options);

} // namespace kv::authoring
