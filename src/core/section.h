#pragma once
// A section of a test: number, name, question count, count to ask (0 = all), minutes; the questions found for
// it while a document is checked, and whether the candidate chose it in the player.

#include "core/number.h"

#include <string>

namespace kv::core {

struct SectionRecord {
    Number number;
    std::string name; // as written, blanks kept
    Number count;
    Number select;
    Number minutes;
    int found = 0;
    bool chosen = false;
};

} // namespace kv::core
