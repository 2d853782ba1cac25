#pragma once
// The results table: one CSV file per test program in the protocol folder, one row per finished run, written
// as the spreadsheets of a Russian desktop read it: UTF-8 with a byte-order mark, ";" between fields and a
// decimal comma in numbers, so that it opens directly as a gradebook.

#include "protocol/protocol.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv::protocol {

inline constexpr char kCsvSeparator = ';';

// A field of the table (UTF-8): a value beginning with "=", "+", "-" or "@" gets an apostrophe in front so
// that a spreadsheet never takes it for a formula; a field holding the separator, a quote or a line break is
// put in quotes, its quotes doubled.
std::string csvField(std::string_view utf8);
// A number with that many decimals and a decimal comma.
std::string csvNumber(double value, int decimals);
// The fields joined into one line ending with CR LF.
std::string csvLine(const std::vector<std::string>& fields);

// What a row of the table is made from.
struct ResultsRun {
    const RunResult& run;
    std::string_view CGRADE;
    int NPOINTS;
};

// The columns of the table, in order: the heading and the value of a run (UTF-8). A new column is one more
// entry here.
struct ResultsColumn {
    std::string_view heading;
    std::string (*value)(const ResultsRun&);
};
const std::vector<ResultsColumn>& resultsColumns();

// The heading line and the line of one run, each ending with CR LF.
std::string resultsHeading();
std::string resultsLine(const RunResult& run, std::string_view CGRADE, int NPOINTS);

// Adds lines to the CSV table at path; a new table starts with the byte-order mark and the heading line. The
// caller holds the folder's lock. Empty text on success, else the reason (UTF-8).
std::string appendToTable(const std::filesystem::path& path, std::string_view heading, std::string_view lines);

// Appends the run's line to the results table under the folder's lock.
WriteOutcome RESULTSROW(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup);

} // namespace kv::protocol
