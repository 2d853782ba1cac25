#pragma once
// Filling an RTF template: values made safe for RTF, placeholder words replaced in one pass, and the table
// parts of a template (a row template between the first and the last occurrence of a marker word) repeated
// once per row.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::protocol {

// A Windows-1251 text as RTF text: "\", "{" and "}" escaped with a backslash, bytes of 128 and above, control
// characters and "%" as \'hh, and every line break (CR LF, CR or LF) as " \par ". A typed brace can therefore
// neither end a group of the document nor start one, and typed text never holds the journal's "%%%" marker.
std::string rtfEscape(std::string_view text);

// Placeholder names with their values, already in RTF form.
using Values = std::vector<std::pair<std::string_view, std::string>>;

// The template with every occurrence of a name replaced by its value. The text is scanned once from left to
// right and an inserted value is never scanned again, so a value that holds a placeholder word (a candidate
// named "RESULT", a question about "PERCENT") stays as written. Where several names start at one place, the
// first in the list wins.
std::string fillPlaceholders(std::string_view tmpl, const Values& values);

// A template cut at a table marker: the head before its first occurrence, the row template from there to the
// end of its last occurrence, and the foot after it. The row template is prepared for repetition: each marker
// in it becomes one space and its first "\par " is deleted, so that the rows follow each other without an
// empty paragraph between them.
struct TableCut {
    std::string head;
    std::string row;
    std::string foot;
};
// False when the marker does not occur.
bool cutTable(std::string_view text, std::string_view marker, TableCut& cut);

// Right-aligned in width characters, padded with blanks; a longer text is kept whole.
std::string padLeft(std::string_view text, std::size_t width);

} // namespace kv::protocol
