/*
 * Keeps the media entries of the loaded test as name-to-position records in the global state and
 * writes a file into PATHTMP only when something asks for it. setMediaSource records the archive
 * and the offset and size of each listed name, extractMedia reads those bytes back and writes them
 * once, and extractMediaOf scans page HTML for candidate names and hands each to extractIfMedia.
 * That helper tries a name as written, then with escapes undone, then converted from UTF-8.
 */
#include "player/mediastore.h"

#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/state.h"

#include <cctype>
#include <unordered_map>

namespace kv::player {

namespace {

// Lookup is by exact bytes of the name; the pointer lets extractMedia set the written flag in
// place.
core::GlobalState::MediaEntry* findMedia(std::string_view name) {
    auto& entries = core::state().mediaEntries;
    const auto found = entries.find(std::string(name));
    return found == entries.end() ? nullptr : &found->second;
}

// The entry is rebuilt from the stored offset and size with an empty name, so reading depends on
// mediaArchive still naming the archive setMediaSource recorded.
std::optional<std::string> storedBytes(const core::GlobalState::MediaEntry& m) {
    return formats::entryDataArh(core::state().mediaArchive, formats::ArhEntry{{}, m.offset, m.size});
}

// Either case counts; lowering through unsigned char keeps bytes above 127 of Windows-1251 text
// defined.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A reference as the browser reads it: "%xx" escapes and "&amp;" undone, a leading "./" dropped.
std::string referencedName(std::string_view ref) {
    if (ref.starts_with("./")) {
        ref.remove_prefix(2);
    }
    std::string out;
    out.reserve(ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) {
        // For example "a%20b" becomes "a b"; a "%" without two hex digits after it is kept as it
        // is.
        if (ref[i] == '%' && i + 2 < ref.size() && hexDigit(ref[i + 1]) >= 0 && hexDigit(ref[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(ref[i + 1]) * 16 + hexDigit(ref[i + 2]));
            i += 2;
        } else if (ref.substr(i).starts_with("&amp;")) {
            out += '&';
            // Skips the rest of "&amp;"; the loop step passes its last character.
            i += 4;
        } else {
            out += ref[i];
        }
    }
    return out;
}

void extractIfMedia(std::string_view candidate) {
    while (!candidate.empty() && (candidate.front() == ' ' || candidate.front() == '\t')) {
        candidate.remove_prefix(1);
    }
    while (!candidate.empty() && (candidate.back() == ' ' || candidate.back() == '\t')) {
        candidate.remove_suffix(1);
    }
    // Blank-only runs and runs over 260 bytes are not looked up.
    if (candidate.empty() || candidate.size() > 260) {
        return;
    }
    if (findMedia(candidate) != nullptr) {
        extractMedia(candidate);
        return;
    }
    // Escapes stand for the bytes of the name as written, or for its UTF-8 form, as a browser writes them.
    const std::string decoded = referencedName(candidate);
    // An unchanged decoding was already tried, so the lookup is not repeated.
    if (decoded == candidate) {
        return;
    }
    if (findMedia(decoded) != nullptr) {
        extractMedia(decoded);
    } else if (const std::string name = core::fromUtf8(decoded); findMedia(name) != nullptr) {
        extractMedia(name);
    }
}

} // namespace

void setMediaSource(const std::string& archive, const std::vector<formats::ArhEntry>& table,
                    const std::vector<std::string>& names) {
    auto& g = core::state();
    clearMediaSource();
    std::unordered_map<std::string_view, const formats::ArhEntry*> first;
    first.reserve(table.size());
    // Index 0 is the comment entry; try_emplace keeps only the first entry of a repeated name.
    for (std::size_t i = 1; i < table.size(); ++i) {
        first.try_emplace(table[i].name, &table[i]);
    }
    g.mediaEntries.reserve(names.size());
    for (const std::string& name : names) {
        // A listed name absent from the table is dropped without notice.
        if (const auto found = first.find(name); found != first.end()) {
            g.mediaEntries.try_emplace(name, core::GlobalState::MediaEntry{found->second->offset, found->second->size});
        }
    }
    g.mediaArchive = archive;
}

void clearMediaSource() {
    auto& g = core::state();
    g.mediaArchive.clear();
    g.mediaEntries.clear();
}

bool extractMedia(std::string_view cp1251Name) {
    core::GlobalState::MediaEntry* m = findMedia(cp1251Name);
    if (m == nullptr) {
        return false;
    }
    // A file already written is not written again, so repeated references cost one write.
    if (m->written) {
        return true;
    }
    const std::optional<std::string> data = storedBytes(*m);
    if (!data) {
        return false;
    }
    // written stays false after a failed write, so a later call tries again.
    m->written = core::writeFile(core::state().PATHTMP + core::platformName(cp1251Name), *data);
    return m->written;
}

void extractMediaOf(std::string_view html) {
    if (core::state().mediaEntries.empty()) {
        return;
    }
    // Every run of text between quotes, angle brackets and parentheses is a candidate; within it, so is every
    // run between blanks and "=" (an unquoted attribute value).
    static constexpr std::string_view kOuter = "\"'<>()";
    static constexpr std::string_view kInner = " \t\r\n=";
    std::size_t start = 0;
    // Stepping past each delimiter lets the loop run once more after the last one, so a trailing
    // run is tried too; for "a.png" the whole text is one run and start then becomes size + 1.
    while (start <= html.size()) {
        std::size_t end = html.find_first_of(kOuter, start);
        if (end == std::string_view::npos) {
            end = html.size();
        }
        const std::string_view run = html.substr(start, end - start);
        if (!run.empty()) {
            extractIfMedia(run);
            // The whole run was tried first, so a name holding a blank or "=" still matches before
            // it is cut.
            if (run.find_first_of(kInner) != std::string_view::npos) {
                std::size_t s = 0;
                while (s <= run.size()) {
                    std::size_t e = run.find_first_of(kInner, s);
                    if (e == std::string_view::npos) {
                        e = run.size();
                    }
                    if (e > s) {
                        extractIfMedia(run.substr(s, e - s));
                    }
                    s = e + 1;
                }
            }
        }
        start = end + 1;
    }
}

std::optional<std::string> mediaContent(std::string_view cp1251Name) {
    const core::GlobalState::MediaEntry* m = findMedia(cp1251Name);
    if (m == nullptr) {
        return std::nullopt;
    }
    return storedBytes(*m);
}

} // namespace kv::player
