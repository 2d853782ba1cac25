#pragma once
// Dates "dd.mm.yyyy" and clock times "hh:mm:ss".

#include <string>
#include <string_view>

namespace kv::core {

struct Date {
    int year = 0, month = 0, day = 0;
};

std::string formatDate(const Date& d);
std::string formatTime(int hours, int minutes, int seconds);
// Parses "dd.mm.yyyy"; false when the text is not a valid calendar date.
bool parseDate(std::string_view text, Date& out);
// Seconds since midnight of a "hh:mm:ss" text (0 when malformed).
int secondsOfTime(std::string_view text);

Date today();
std::string nowTime(); // "hh:mm:ss"

} // namespace kv::core
