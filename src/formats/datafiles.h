#pragma once
// Files shipped with the program (the help document, the settings template). In the build tree they lie beside
// the program; an installed program finds them in ../share/kvarton, the layout of a Linux installation
// (/usr/bin/Kvarton, /usr/share/kvarton/...).

#include <string>
#include <string_view>

namespace kv::formats {

// The shipped file NAME for a program in programFolder (a folder path, with or without its final separator):
// beside the program first, then in ../share/kvarton. Empty when neither exists.
std::string shippedFileFor(std::string_view programFolder, std::string_view name);

// The same for the running program.
std::string shippedFile(std::string_view name);

} // namespace kv::formats
