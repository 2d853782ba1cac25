#pragma once
// The Qt boundary: Windows-1251 text, and paths, to and from Qt's Unicode strings.

#include <QString>

#include <string>
#include <string_view>

namespace kv::core {

QString toQString(std::string_view cp1251);
// Characters that Windows-1251 cannot hold become "?".
std::string fromQString(const QString& text);

// A path in the platform's own form (core/fileio.h) to and from Qt, without passing through Windows-1251.
QString pathToQString(std::string_view platformPath);
std::string pathFromQString(const QString& path);

} // namespace kv::core
