#include "core/processstat.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace kv::core {

std::optional<ProcessStat> processStat(long pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (command) state ppid pgrp session ... starttime ...": the command may hold blanks and ")", so the
    // fields are counted after the last ")".
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(close + 1));
    ProcessStat s;
    if (!(fields >> s.state >> s.parent >> s.group >> s.session)) {
        return std::nullopt;
    }
    std::string field;
    for (int n = 7; n <= 22 && fields >> field; ++n) { // fields 7 to 21, then the start time (field 22)
        if (n == 22) {
            s.startTime = field;
        }
    }
    return s;
}

} // namespace kv::core
