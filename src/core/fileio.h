#pragma once
// Files named by Windows-1251 paths. The conversion to the file system's UTF-8 names happens here.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv::core {

std::filesystem::path fsPath(std::string_view cp1251Path);
std::string fromFsPath(const std::filesystem::path& path);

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
