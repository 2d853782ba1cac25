// The protocol template check and the protocol writer's escaping on any text.
// Escaping: the escaped text is printable ASCII in which every "{", "}" and "\" of the input comes escaped, so
// that it can neither open nor close a group nor start a control word; read back by the RTF reader it gives
// the input, each line break as " " and CR LF. Placeholders filled with escaped values read back as the
// values, a value holding a placeholder word included.
// Template check (every question answered Yes): a template is refused exactly when it lacks "[" or "]" or
// holds unequal numbers of them; an accepted one keeps no "[" followed by "]", and a template whose groups
// are balanced stays balanced.

#include "core/dialogs.h"
#include "forms/rtftext.h"
#include "protocol/protocoltest.h"
#include "protocol/rtftext.h"

#include "fuzzsupport.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The text as the RTF reader gives it back: every line break (CR LF, CR or LF) as " " and CR LF.
std::string asRead(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += " \r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Every "\" of the escaped text starts "\\", "\{", "\}", "\'hh" or "\par ", and no brace stands alone.
bool wellEscaped(std::string_view rtf) {
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const auto c = static_cast<unsigned char>(rtf[i]);
        if (c < 0x20 || c > 0x7E || c == '{' || c == '}') {
            return false;
        }
        if (c != '\\') {
            continue;
        }
        const std::string_view rest = rtf.substr(i + 1);
        if (!rest.empty() && (rest[0] == '\\' || rest[0] == '{' || rest[0] == '}')) {
            i += 1;
        } else if (rest.size() >= 3 && rest[0] == '\'' && std::isxdigit(static_cast<unsigned char>(rest[1])) &&
                   std::isxdigit(static_cast<unsigned char>(rest[2]))) {
            i += 3;
        } else if (rest.substr(0, 4) == "par ") {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Whether the groups of an RTF text are balanced: no "}" without its "{", none left open; an escaped brace
// ("\{", "\}") and the character after any backslash do not count.
bool balanced(std::string_view rtf) {
    long depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string escaped = kv::protocol::rtfEscape(input);
    check(wellEscaped(escaped));
    check(kv::forms::rtfToText("{\\rtf1 " + escaped + "}") == asRead(input));

    const std::size_t half = size / 2;
    const kv::protocol::Values values{{"SURNAME", kv::protocol::rtfEscape(input.substr(0, half))},
                                      {"NAME", kv::protocol::rtfEscape(input.substr(half))}};
    const std::string filled = kv::protocol::fillPlaceholders("{\\rtf1 SURNAME:NAME}", values);
    check(kv::forms::rtfToText(filled) == asRead(input.substr(0, half)) + ":" + asRead(input.substr(half)));

    static kv::core::CollectingDialogs dialogs = [] {
        kv::core::CollectingDialogs d;
        d.questionAnswer = true;
        return d;
    }();
    static kv::core::DialogsScope scope(dialogs);
    dialogs.messages.clear();
    const auto opens = std::count(input.begin(), input.end(), '[');
    const auto closes = std::count(input.begin(), input.end(), ']');
    const bool refused = opens == 0 || closes == 0 || opens != closes;
    const std::string cleaned = kv::protocol::CLEARTAGRTF(input, kv::protocol::knownPlaceholders());
    if (refused) {
        check(cleaned.empty() && dialogs.messages.size() == 1);
        return 0;
    }
    const auto open = cleaned.find('[');
    check(open == std::string::npos || cleaned.find(']', open) == std::string::npos);
    // A "\" right before a mark would take the character after the mark as its own.
    if (balanced(input) && input.find("\\[") == std::string_view::npos) {
        check(balanced(cleaned));
    }
    return 0;
}
