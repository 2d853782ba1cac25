#pragma once
// The Qt boundary: Windows-1251 text to and from Qt's Unicode strings.

#include <QString>

#include <string>
#include <string_view>

namespace kv::core {

QString toQString(std::string_view cp1251);
// Characters that Windows-1251 cannot hold become "?".
std::string fromQString(const QString& text);

} // namespace kv::core
