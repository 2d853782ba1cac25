#include "formats/datafiles.h"

#include "core/fileio.h"
#include "formats/resources.h"

#include <filesystem>

namespace kv::formats {

std::string shippedFileFor(std::string_view programFolder, std::string_view name) {
    const std::filesystem::path folder = core::fsPath(programFolder);
    const std::filesystem::path file = core::fsPath(name);
    // The program's folder is that of the resolved program file, so ".." is its real parent.
    for (const std::filesystem::path& candidate :
         {folder / file, (folder / ".." / "share" / "kvarton" / file).lexically_normal()}) {
        const std::string path = core::fromFsPath(candidate);
        if (core::fileExists(path)) {
            return path;
        }
    }
    return {};
}

std::string shippedFile(std::string_view name) {
    return shippedFileFor(core::folderOf(runningProgramPath()), name);
}

} // namespace kv::formats
