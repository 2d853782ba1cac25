#pragma once
// Files named by paths in the platform's own form: the bytes the operating system gives and takes (UTF-8 on
// Linux), kept as they are from end to end. Windows-1251 is for texts: a path meets it only when it is shown in
// a message or a log (pathText), and a name stored inside a test meets the file system only when a file is
// written or looked up (platformName).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv::core {

std::filesystem::path fsPath(std::string_view platformPath);
std::string fromFsPath(const std::filesystem::path& path);

// A path as Windows-1251 text for a message or a log; a character the code page lacks shows as "?".
std::string pathText(std::string_view platformPath);
// The platform's name for a Windows-1251 name stored in a test (an archive entry, a media file).
std::string platformName(std::string_view cp1251Name);
// The Windows-1251 name of a platform file name; nothing when the code page cannot hold it exactly.
std::optional<std::string> cp1251Name(std::string_view platformName);

std::optional<std::string> readFile(std::string_view path);
bool writeFile(std::string_view path, std::string_view data);
bool fileExists(std::string_view path);
bool dirExists(std::string_view path);
bool removeFile(std::string_view path);

// The platform's folder separator ("/" here) and executable suffix ("" here, ".exe" on Windows).
char separator();
std::string_view exeSuffix();

// File name after the last separator.
std::string fileNameOf(std::string_view path);
// File name without its folder and its extension (a leading dot is part of the name).
std::string baseNameOf(std::string_view path);
// Folder part up to and including the last separator (empty when there is none).
std::string folderOf(std::string_view path);

// base + "_" + n + ext with n the smallest of 1..99 whose file does not exist; 99 when all exist.
std::string numberedOutputName(std::string_view base, std::string_view ext);

} // namespace kv::core
