#pragma once
// Turns the HTML that LibreOffice writes into the form the converter works on: Windows-1251 text with numeric
// character references for what the code page lacks, CR LF line breaks, one "<head>" holding a plain "<style>"
// element, pictures referred to in the folder "tw.files", and LibreOffice's line wrapping undone.

#include <string>
#include <string_view>
#include <vector>

namespace kv::authoring {

// `utf8Html` is the exported file as LibreOffice wrote it; `pictures` are the bare names of the picture files
// it wrote beside it, which the caller moves into "tw.files".
std::string normalizeOfficeHtml(std::string_view utf8Html, const std::vector<std::string>& pictures);

// LibreOffice breaks long source lines by writing a line break (and indentation tabs) in place of a blank of
// the text. Such a break is turned back into a blank; a line break next to a block-level tag (paragraph,
// table cell, line break, picture and the like) is LibreOffice's own layout and stays. Works on "\n" breaks.
std::string unwrapLines(std::string_view html);

} // namespace kv::authoring
