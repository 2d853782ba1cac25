// The streaming CSV reader: both separators, quotes, and a damaged record given up without losing the rows after.

#include "analysis/csvreader.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using kv::analysis::CsvLimits;
using kv::analysis::CsvReader;
using kv::testsupport::spit;
using kv::testsupport::TempDir;

namespace {

// Each record as "line:status:field|field|...".
std::vector<std::string> readAll(const std::string& data, CsvLimits limits = {}) {
    TempDir tmp;
    spit(tmp.path() / "t.csv", data);
    CsvReader reader(tmp.file("t.csv"), limits);
    std::vector<std::string> out;
    CsvReader::Record r;
    while (reader.next(r)) {
        std::string s = std::to_string(r.line) + ":" + std::to_string(static_cast<int>(r.status)) + ":";
        for (std::size_t i = 0; i < r.fields.size(); ++i) {
            s += (i ? "|" : "") + std::string(r.fields[i]);
        }
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST(CsvReader, RecordsOfBothForms) {
    const struct {
        std::string data;
        std::vector<std::string> records;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a;b;c\r\n1;\"x;y\";\"he said \"\"hi\"\"\"\r\n",
         {"1:0:a|b|c", "2:0:1|x;y|he said \"hi\""}},
        {"a,b\n1,2,5\n\n3,\n", {"1:0:a|b", "2:0:1|2|5", "4:0:3|"}}, // comma form, LF, blank line
        {"a;b\r\n\"two\r\nlines\";z\r\nq;w", {"1:0:a|b", "2:0:two\r\nlines|z", "4:0:q|w"}}, // no final break
        {"a;b\r\n1,5;x\r\n", {"1:0:a|b", "2:0:1,5|x"}}, // a decimal comma stays in its field
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAll(c.data), c.records) << c.data;
    }
}

TEST(CsvReader, ADamagedRecordIsGivenUpAndReadingGoesOnAtItsNextLine) {
    CsvLimits small;
    small.maxRecordBytes = 100;
    small.maxRecordLines = 3;
    // A quote left open: the record is given up after three lines, and the lines after its first are read.
    EXPECT_EQ(readAll("h;h\n\"open;1\n2;2\n3;3\n4;4\n", small),
              (std::vector<std::string>{"1:0:h|h", "2:2:", "3:0:2|2", "4:0:3|3", "5:0:4|4"}));
    // An open quote that reaches the end of the file.
    EXPECT_EQ(readAll("h;h\n1;\"x\n", small), (std::vector<std::string>{"1:0:h|h", "2:2:"}));
    // A line beyond the limit is skipped whole.
    EXPECT_EQ(readAll("h;h\n" + std::string(500, 'x') + ";1\nok;1\n", small),
              (std::vector<std::string>{"1:0:h|h", "2:1:", "3:0:ok|1"}));
}

TEST(CsvReader, RecordsAcrossTheReadBuffer) {
    // Rows long enough to straddle the reader's buffer many times, with quotes at the seams.
    std::string data = "k;v\r\n";
    for (int i = 0; i < 40000; ++i) {
        data += std::to_string(i) + ";\"" + std::string(static_cast<std::size_t>(i % 50), 'a') + "\"\"b\"\r\n";
    }
    const auto records = readAll(data);
    ASSERT_EQ(records.size(), 40001u);
    EXPECT_EQ(records[12346], "12347:0:12345|" + std::string(45, 'a') + "\"b");
}
