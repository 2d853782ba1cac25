// The loader's readers of the question index and the grade list on any text. The index cut into lines gives
// the index back when joined at CR LF; a question record holds only numbers its table fields can hold; the
// grade list is read without a crash.

#include "player/loader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool fits(int value, int width) {
    int limit = 1;
    for (int i = 0; i < width; ++i) {
        limit *= 10;
    }
    // A negative number spends one position on its sign.
    return value < limit && value > -(limit / 10);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lines = kv::player::splitQuestionLines(input);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        joined += (i ? "\r\n" : "") + lines[i];
    }
    if (joined != input || (input.empty() != lines.empty())) {
        std::abort();
    }
    for (const std::string& line : lines) {
        if (const auto q = kv::player::parseQuestionLine(line)) {
            if (!fits(q->Q_NUM, 4) || !fits(q->Q_SECT, 2) || !fits(q->Q_NUMSECT, 4) || !fits(q->Q_BALL, 3) ||
                q->A_TYPE.size() > 1) {
                std::abort();
            }
        }
    }
    kv::player::parseGrades(input);
    return 0;
}
