#pragma once
// A CSV file read as a stream, one record at a time, in constant memory: the tables of a protocol folder grow
// by a row per run (or per question of a run) and may hold millions of rows.
//
// The reader takes what the program writes and what a spreadsheet saves back: a UTF-8 byte-order mark or none,
// ";" or "," between fields (decided by the heading line), CR LF or LF, fields in double quotes with doubled
// quotes and line breaks inside. A record that cannot be a row of the program's (a quote left open over many
// lines, a line or field beyond the limits) is handed out as bad, and reading goes on with the line after the
// line it began on.

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace kv::analysis {

struct CsvLimits {
    std::size_t maxRecordBytes = 64 * 1024; // a record longer than this is bad
    int maxRecordLines = 8;                 // a quoted field may hold line breaks, but not more than this many lines
};

class CsvReader {
public:
    enum class Status { Ok, TooLong, OpenQuote };

    struct Record {
        Status status = Status::Ok;
        long line = 0;                        // the line the record begins on, 1 for the first line of the file
        std::vector<std::string_view> fields; // valid until the next call of next()
    };

    explicit CsvReader(const std::string& path, CsvLimits limits = {});
    bool opened() const { return opened_; }
    char separator() const { return separator_; }

    // The next record; false at the end of the file. A blank line is no record.
    bool next(Record& out);

private:
    bool fill(); // reads more of the file into the buffer; false at its end
    bool atEnd();
    void skipLine(); // past the next line break
    bool parse(Record& out);

    std::ifstream file_;
    bool opened_ = false;
    bool eof_ = false;
    char separator_ = ';';
    CsvLimits limits_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t recordStart_ = 0; // the buffer keeps everything from here on
    long line_ = 1;
    std::string fieldText_;              // the record's fields, one after the other
    std::vector<std::size_t> fieldEnds_; // end of each field in fieldText_
};

} // namespace kv::analysis
