#pragma once
// The plain text of an RTF document, for showing RTF in a read-only text box: paragraphs become line
// breaks, "\'hh" escapes become their Windows-1251 bytes, and destination groups (font and colour tables,
// document information, pictures) are left out.

#include <string>
#include <string_view>

namespace kv::forms {

std::string rtfToText(std::string_view rtf);

} // namespace kv::forms
