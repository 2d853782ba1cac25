#pragma once
// Whole-buffer bzip2 compression and decompression. Result codes are libbz2's: 0 on success, a negative
// BZ_* code on failure.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::formats {

struct BzResult {
    int code = 0;           // 0 on success, else a negative bzip2 result code
    std::string data;       // the output; empty on failure
    bool overLimit = false; // decompression stopped because the output would exceed its limit
};

// Output larger than this is refused when decompressing, so that a hostile stream cannot exhaust memory.
inline constexpr std::size_t kBzDefaultLimit = std::size_t{1} << 30;

// One bzip2 stream with block size setting 9.
BzResult bzCompress(std::string_view data);

// Decompresses one bzip2 stream straight into the buffer that is returned (grown as needed, never beyond
// limit). Output above limit fails with BZ_MEM_ERROR (-3) and overLimit set; a stream that ends early fails
// with BZ_UNEXPECTED_EOF (-7); bytes after the end of the stream are ignored.
BzResult bzDecompress(std::string_view data, std::size_t limit = kBzDefaultLimit);

} // namespace kv::formats
