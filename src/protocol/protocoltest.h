#pragma once
// Check of an author's RTF protocol template: every bracketed mark such as [SURNAME], however the word
// processor has split it with its own control words, becomes the bare placeholder name that the protocol
// writer replaces. Unknown names are asked about.

#include <string>
#include <string_view>
#include <vector>

namespace kv::protocol {

// The placeholder names that the protocol writer knows, in the order they are checked against.
const std::vector<std::string>& knownPlaceholders();

// The cleaned template of the file templatePath (the trimmed path from the authoring window), or empty text:
// none when the path is empty, a message when the file is missing, or a refused template.
std::string PROTOCOLTEST(std::string_view templatePath);

// The template with every bracket pair turned into its name (capital Latin letters and "_" of the mark), or
// empty text when it is refused: no brackets, unequal numbers of "[" and "]", or No to an unknown name.
// A "]" with no "[" before it is kept as text, and the check ends when no "[" is followed by a "]".
std::string CLEARTAGRTF(std::string_view text, const std::vector<std::string>& names);

} // namespace kv::protocol
