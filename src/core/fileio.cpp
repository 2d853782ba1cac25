/*
 * Maps paths held as the platform's own bytes to std::filesystem paths and back, converts names
 * between those bytes and Windows-1251 text, and wraps whole-file reading, writing and the
 * existence checks. The checks use error_code overloads, so a missing or unreadable path gives
 * false rather than an exception. Path splitting works on the platform separator alone.
 */
#include "core/fileio.h"

#include "core/cp1251.h"

#include <fstream>
#include <system_error>

namespace kv::core {

std::filesystem::path fsPath(std::string_view platformPath) {
#ifdef _WIN32
    // On Windows the bytes are taken as UTF-8 through u8string rather than in the active code
    // page.
    return std::filesystem::path(std::u8string(platformPath.begin(), platformPath.end()));
#else
    return std::filesystem::path(std::string(platformPath)); // the bytes as they are, valid UTF-8 or not
#endif
}

std::string fromFsPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
#else
    return path.native();
#endif
}

std::string pathText(std::string_view platformPath) {
    return fromUtf8(platformPath);
}

std::string platformName(std::string_view cp1251Name) {
    return toUtf8(cp1251Name);
}

std::optional<std::string> cp1251Name(std::string_view platformName) {
    std::string name = fromUtf8(platformName);
    // The name counts only if it converts back to exactly the same bytes; a character the code
    // page lacks becomes "?" and breaks the equality.
    if (toUtf8(name) != platformName) {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> readFile(std::string_view path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a failed read; reaching the end of the file does not set it.
    if (in.bad()) {
        return std::nullopt;
    }
    return data;
}

bool writeFile(std::string_view path, std::string_view data) {
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so a write that fails only on flush still shows in fail() below.
    out.close();
    return !out.fail();
}

bool fileExists(std::string_view path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fsPath(path), ec);
}

bool dirExists(std::string_view path) {
    std::error_code ec;
    return std::filesystem::is_directory(fsPath(path), ec);
}

bool removeFile(std::string_view path) {
    std::error_code ec;
    return std::filesystem::remove(fsPath(path), ec);
}

char separator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string_view exeSuffix() {
#ifdef _WIN32
    return ".exe";
#else
    return "";
#endif
}

std::string fileNameOf(std::string_view path) {
    const std::size_t pos = path.find_last_of(separator());
    // "a/b/c.txt" gives "c.txt"; a path without a separator comes back whole.
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string baseNameOf(std::string_view path) {
    const std::string name = fileNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    // "x.tar.gz" gives "x.tar"; ".profile" (dot at 0) and "readme" stay whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string folderOf(std::string_view path) {
    const std::size_t pos = path.find_last_of(separator());
    // "a/b.txt" gives "a/".
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string numberedOutputName(std::string_view base, std::string_view ext) {
    std::string name;
    for (int n = 1; n <= 99; ++n) {
        // Base "out" with ext ".txt" tries "out_1.txt", then "out_2.txt", and so on.
        name = std::string(base) + "_" + std::to_string(n) + std::string(ext);
        if (!std::filesystem::exists(fsPath(name))) {
            return name;
        }
    }
    return name; // all taken: the 99th is reused
}

} // namespace kv::core
