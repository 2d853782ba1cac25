// The analysis on any tables: the input up to its first byte 1 is the results table, the rest the answers table.
// The analysis ends, and its page holds no markup from the tables and nothing but UTF-8.

#include "analysis/analysis.h"
#include "analysis/htmlreport.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <fstream>
#include <string_view>

namespace {

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (len == 0 || i + len > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\x01');
    const auto& folder = kv::fuzz::workFolder();
    std::ofstream(folder / "T.csv", std::ios::binary) << input.substr(0, split);
    std::ofstream(folder / "T-answers.csv", std::ios::binary)
        << (split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    kv::analysis::ReportOptions options;
    options.folders = {folder};
    options.minRunsForReliability = 2;
    std::string error;
    const auto analysis = kv::analysis::analyse(options, error);
    if (analysis) {
        const std::string html = kv::analysis::reportHtml(*analysis, "x");
        check(html.find("<script") == std::string::npos && html.find("<img") == std::string::npos);
        check(validUtf8(html));
        for (const auto& q : analysis->questions) {
            check(q.facility >= 0 && q.facility <= 1);
            check(!q.discrimination || (*q.discrimination >= -1 && *q.discrimination <= 1));
        }
    }
    return 0;
}
