// The section list and the archive comment on any text; the first line is a test name, the rest the content
// of a [SECTION] block. The player's reading of any comment and section list gives values inside the ranges
// of its fields. A section list the validation accepts, written into the archive comment with the test name,
// comes back from the comment in the player with the same sections: number, name, counts and minutes as the
// player holds them (whole numbers in their ranges).

#include "authoring/blocks.h"
#include "authoring/markup.h"
#include "authoring/validation.h"
#include "core/text.h"
#include "player/loader.h"
#include "player/sections.h"

#include "fuzzsupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A number as the player holds it: the whole part, held to lo..hi.
double held(double v, double lo, double hi) {
    return std::isfinite(v) ? std::clamp(std::trunc(v), lo, hi) : lo;
}

void checkRanges(const std::vector<kv::core::SectionRecord>& list) {
    for (const auto& s : list) {
        check(s.number.value >= -99 && s.number.value <= 99);
        check(s.count.value >= 0 && s.count.value <= kv::player::kMaxSectionCount);
        check(s.select.value == s.count.value || (s.select.value >= 1 && s.select.value < s.count.value));
        check(s.minutes.value >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Any comment, and any section list, as the player reads them.
    const auto any = kv::player::parseArchiveComment(input);
    checkRanges(kv::player::parseSectionList(any.CSECTION));
    checkRanges(kv::player::parseSectionList(input));

    const std::size_t eol = input.find('\n');
    if (eol == std::string_view::npos) {
        return 0;
    }
    const std::string name(kv::core::alltrim(kv::authoring::cleanContent(input.substr(0, eol))));
    const auto list = kv::authoring::parseSections(kv::authoring::cleanContent(input.substr(eol + 1)));
    if (!list.ok() || name.empty()) {
        return 0;
    }
    // The comment's fields are cut at every "!", so a "!" in a name cuts the list there (the names and the
    // sections are taken as the comment's fields give them); quotes protect separators from the split, so a
    // name can hold a "*" the player's split then cuts at, and a name's quote can pair with another field's
    // once the fields are written again. Such lists are left out.
    if (name.find('!') != std::string::npos) {
        return 0;
    }
    for (const auto& s : list.sections) {
        if (s.name.find_first_of("'\"!*") != std::string::npos) {
            return 0;
        }
    }
    const auto comment = kv::player::parseArchiveComment(kv::authoring::archiveComment(name, list.sections));
    // The test name is the comment's text up to the first ":" (the first one that is not empty).
    if (name.front() != ':') {
        check(comment.NAMETEST == kv::core::tokenPick(name, 1, ":"));
    }
    const auto back = kv::player::parseSectionList(comment.CSECTION);
    check(back.size() == list.sections.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        const auto& written = list.sections[i];
        const auto& read = back[i];
        check(read.number.value == held(written.number.value, -99, 99));
        // An empty name shifts the fields after it; only a section without questions can have one.
        if (written.name.empty()) {
            check(read.count.value == 0 || written.count.value == 0);
            continue;
        }
        check(read.name == written.name);
        const double count = held(written.count.value, 0, kv::player::kMaxSectionCount);
        const double select = held(written.select.value, 0, kv::player::kMaxSectionCount);
        check(read.count.value == count);
        check(read.select.value == (select <= 0 || select > count ? count : select));
        check(read.minutes.value == held(written.minutes.value, 0, 99999));
    }
    return 0;
}
