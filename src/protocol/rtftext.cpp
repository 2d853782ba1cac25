/*
 * RTF helpers for the protocol writers. rtfEscape makes plain text fit inside RTF.
 * fillPlaceholders replaces names in one left-to-right pass. cutTable splits a template at a
 * marker into head, repeated row and foot. padLeft right-aligns a value.
 */
#include "protocol/rtftext.h"

#include "core/text.h"

namespace kv::protocol {

std::string rtfEscape(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // CR LF, a lone CR and a lone LF each become one paragraph break.
        if (b == '\r' || b == '\n') {
            if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += " \\par ";
        } else if (b == '\\' || b == '{' || b == '}') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x80 || b < 0x20 || b == 0x7F || b == '%') {
            // A "%" is written as its code too: "%%%" marks where the journal takes its next row, and a typed
            // one must never make another such marker.
            out += "\\'";
            // Codes are two lowercase hex digits: "%" (0x25) is written as \'25.
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::string fillPlaceholders(std::string_view tmpl, const Values& values) {
    std::string out;
    out.reserve(tmpl.size());
    std::size_t i = 0;
    while (i < tmpl.size()) {
        const std::pair<std::string_view, std::string>* hit = nullptr;
        // Names are looked for only at an upper-case letter, in the order of values, and the first
        // match wins. Inserted text is not scanned again. A name inside a longer word is still
        // replaced.
        if (tmpl[i] >= 'A' && tmpl[i] <= 'Z') {
            for (const auto& v : values) {
                if (!v.first.empty() && tmpl.substr(i, v.first.size()) == v.first) {
                    hit = &v;
                    break;
                }
            }
        }
        if (hit != nullptr) {
            out += hit->second;
            i += hit->first.size();
        } else {
            out += tmpl[i++];
        }
    }
    return out;
}

bool cutTable(std::string_view text, std::string_view marker, TableCut& cut) {
    const std::size_t first = text.find(marker);
    if (first == std::string_view::npos) {
        return false;
    }
    // The row runs from the first marker to the end of the last one. Its markers become spaces,
    // and only its first "\par " is removed. A single marker leaves a row of one space.
    const std::size_t end = text.rfind(marker) + marker.size();
    cut.head = std::string(text.substr(0, first));
    cut.foot = std::string(text.substr(end));
    std::string row = core::replaceAll(text.substr(first, end - first), marker, " ");
    if (const std::size_t par = row.find("\\par "); par != std::string::npos) {
        row.erase(par, 5);
    }
    cut.row = std::move(row);
    return true;
}

std::string padLeft(std::string_view text, std::size_t width) {
    std::string out;
    if (text.size() < width) {
        // Longer text is returned whole, never cut.
        out.assign(width - text.size(), ' ');
    }
    out += text;
    return out;
}

} // namespace kv::protocol
