/*
 * Reads the CSECTION list into SectionRecord values and derives from them what the section choice
 * shows. parseSectionList splits the list and brings fields into range, and offeredSections
 * filters its result against the question table through hasQuestions. sectionLine and totalMinutes
 * summarise the chosen sections.
 */
#include "player/sections.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv::player {

namespace {
// A whole number read from a field, held to lo..hi (text that is not a number reads as 0).
int wholeIn(std::string_view field, int lo, int hi) {
    const double v = core::val(field);
    // A non-finite value gives lo. Others are truncated, then clamped: in 0..99, "12.7" gives 12
    // and "150" gives 99.
    if (!std::isfinite(v)) {
        return lo;
    }
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(lo), static_cast<double>(hi)));
}

int sectionNumber(const core::SectionRecord& s) {
    return static_cast<int>(s.number.value);
}
} // namespace

std::vector<core::SectionRecord> parseSectionList(std::string_view csection) {
    std::vector<core::SectionRecord> out;
    for (const std::string& piece : core::listSplit(csection, "*")) {
        if (piece.empty()) {
            continue;
        }
        core::SectionRecord s;
        s.number = core::Number{static_cast<double>(wholeIn(core::tokenPick(piece, 1, ":"), -99, 99)), 0};
        s.name = core::tokenPick(piece, 2, ":");
        const int count = wholeIn(core::tokenPick(piece, 3, ":"), 0, kMaxSectionCount);
        int select = wholeIn(core::tokenPick(piece, 4, ":"), 0, kMaxSectionCount);
        // A count of 5 with a count to ask of 0 or 7 gives 5.
        if (select <= 0 || select > count) {
            select = count;
        }
        s.count = core::Number{static_cast<double>(count), 0};
        s.select = core::Number{static_cast<double>(select), 0};
        s.minutes = core::Number{static_cast<double>(wholeIn(core::tokenPick(piece, 5, ":"), 0, 99999)), 0};
        s.chosen = false;
        out.push_back(std::move(s));
    }
    return out;
}

bool hasQuestions(const core::SectionRecord& s, const core::QuestionTable& test) {
    const int number = sectionNumber(s);
    const int count = static_cast<int>(s.count.value);
    // A count to ask of 0 also means nothing to ask, even when records exist.
    if (count <= 0 || s.select.value <= 0) {
        return false;
    }
    for (std::size_t rec = 0; rec < test.recordCount(); ++rec) {
        const core::Question& q = test.record(rec);
        if (q.Q_SECT == number && q.Q_NUMSECT >= 1 && q.Q_NUMSECT <= count) {
            return true;
        }
    }
    return false;
}

std::vector<core::SectionRecord> offeredSections(std::string_view csection, const core::QuestionTable& test) {
    std::vector<core::SectionRecord> out;
    std::set<int> seen;
    for (core::SectionRecord& s : parseSectionList(csection)) {
        // A section that declares no question is kept: it is part of the test as written, and counts in the
        // section line, the protocols and the time. One that declares questions the table lacks is dropped.
        const bool declaresNone = s.count.value == 0;
        // The number enters `seen` before the question check. Once a number has appeared, every
        // later section with it is dropped, even when the first one was itself dropped for lacking
        // questions.
        if (!seen.insert(sectionNumber(s)).second || (!declaresNone && !hasQuestions(s, test))) {
            continue;
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::string sectionRowText(const core::SectionRecord& s) {
    return core::writeNumber(s.number.value) + "   " + s.name;
}

std::string sectionLine(const std::vector<core::SectionRecord>& chosen) {
    std::string line = " (Раздел: "_w;
    for (const core::SectionRecord& s : chosen) {
        line += core::writeNumber(s.number.value) + " ";
    }
    return line + ")";
}

int totalMinutes(const std::vector<core::SectionRecord>& chosen) {
    long total = 0;
    for (const core::SectionRecord& s : chosen) {
        total += static_cast<long>(s.minutes.value);
    }
    // The sum is kept in a long and capped at 99999 before the narrowing cast.
    return static_cast<int>(std::min<long>(total, 99999));
}

} // namespace kv::player
