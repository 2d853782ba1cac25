/*
 * Formats and parses the fixed-width dd.mm.yyyy and hh:mm:ss texts and reads the local clock;
 * parsing checks the separators at fixed positions before reading each part with digits.
 */
#include "core/datetime.h"

#include <cstdio>
#include <ctime>

namespace kv::core {

std::string formatDate(const Date& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
    return buf;
}

std::string formatTime(int hours, int minutes, int seconds) {
    char buf[32];
    // formatTime(9, 5, 0) gives "09:05:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, seconds);
    return buf;
}

namespace {
bool isLeap(int y) {
    // A century year is leap only when it is divisible by 400.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12; parseDate checks the month before this call, relying on the short-circuit
    // order of its test.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool digits(std::string_view s, int& out) {
    if (s.empty()) {
        return false;
    }
    // Only ASCII digits are taken, with no sign; callers pass at most four characters, so out
    // cannot overflow.
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        out = out * 10 + (c - '0');
    }
    return true;
}
} // namespace

bool parseDate(std::string_view text, Date& out) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') {
        return false;
    }
    Date d;
    if (!digits(text.substr(0, 2), d.day) || !digits(text.substr(3, 2), d.month) ||
        !digits(text.substr(6, 4), d.year)) {
        return false;
    }
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month)) {
        return false;
    }
    // out is written only on success.
    out = d;
    return true;
}

int secondsOfTime(std::string_view text) {
    int h = 0, m = 0, s = 0;
    if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !digits(text.substr(0, 2), h) ||
        !digits(text.substr(3, 2), m) || !digits(text.substr(6, 2), s)) {
        return 0;
    }
    // The parts are not range-checked: "01:02:03" gives 3723.
    return h * 3600 + m * 60 + s;
}

namespace {
std::tm localNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
} // namespace

Date today() {
    const std::tm tm = localNow();
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string nowTime() {
    const std::tm tm = localNow();
    return formatTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

} // namespace kv::core
