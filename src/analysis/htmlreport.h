#pragma once
// The analysis as one self-contained HTML page in Russian: styles and pictures (SVG) inline, nothing fetched,
// laid out to print on A4. Every text taken from the tables is escaped.

#include "analysis/analysis.h"

#include <string>
#include <string_view>

namespace kv::analysis {

// The page; madeOn is the date and time the report is made, as shown.
std::string reportHtml(const Analysis& analysis, std::string_view madeOn);

// Text for HTML: the five special characters as entities, control characters as blanks and bytes that are not
// UTF-8 as U+FFFD.
std::string escapeHtml(std::string_view utf8);

// A number with a decimal comma.
std::string decimal(double value, int decimals);

} // namespace kv::analysis
