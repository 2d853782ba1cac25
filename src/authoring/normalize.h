#pragma once
// From the HTML the word processor saved to the style block and the converted document text: comments and the
// picture folder prefix removed, and every square-bracket pair cleaned of formatting so that tags read as tags.

#include <string>
#include <string_view>

namespace kv::authoring {

// The two rules and the head end added to the document's own style rules.
std::string_view styleTail();

struct NormalizedDocument {
    std::string style; // "<style>" + the document's rules + the added rules + "</style></head>" + CR LF
    std::string text;  // the converted document text (what follows "</head>")
    std::string error; // the message for the author when the document cannot be converted; empty on success
    bool ok() const { return error.empty(); }
};

// Steps after the word processor: style block, body, comment and "tw.files/" removal, bracket checks and
// bracket normalisation, escape markers back to brackets. Linear in the size of the HTML.
NormalizedDocument normalizeDocument(std::string_view html);

// Every HTML comment removed, left to right. A "<!--" without a later "-->" ends the removal.
std::string removeComments(std::string_view body);

// Every bracket pair replaced by its cleaned form (markup removed, CR LF pairs and tabs removed, trimmed);
// the brackets come out as the escape markers "/***" and "***\". Fails (with a message in `error`) when the
// brackets nest or a "]" comes before its "[".
std::string normalizeBrackets(std::string_view body, std::string& error);

} // namespace kv::authoring
