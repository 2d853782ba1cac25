#pragma once
// The results table: one CSV file per test program in the protocol folder, one row per finished run, in UTF-8
// with a byte-order mark so that spreadsheet programs and learning platforms read it directly as a gradebook.

#include "protocol/protocol.h"

#include <string>
#include <string_view>

namespace kv::protocol {

// A field of the table (UTF-8): a value beginning with "=", "+", "-" or "@" gets an apostrophe in front so
// that a spreadsheet never takes it for a formula; a field holding a comma, a quote or a line break is put in
// quotes, its quotes doubled.
std::string csvField(std::string_view utf8);

// The heading line and the line of one run, each ending with CR LF.
std::string resultsHeading();
std::string resultsLine(const RunResult& run, std::string_view CGRADE, int NPOINTS);

// Appends the run's line to the results table under the folder's lock; a new table starts with the
// byte-order mark and the heading line.
WriteOutcome RESULTSROW(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup);

} // namespace kv::protocol
