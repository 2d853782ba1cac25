// bzip2 and the payload masks on any bytes. Decompression never gives more than its cap, and a failure gives
// no data and a bzip2 code; compressing and decompressing gives the input back, also exactly at a cap of its
// size (one byte less is refused as over the limit); masking leaves no byte 0 or 26, and masked data, the
// compressed payload included, unmasks to itself whenever it holds no "%" (the payload writer refuses the
// rest), so that the loader gets the input back.

#include "formats/archive.h"
#include "formats/bzip2.h"

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace {

using kv::formats::BzResult;

// The loader's marker pairs (byte 26, byte 0) for the question index and the test content.
constexpr std::pair<std::string_view, std::string_view> kMarkers[] = {{"%DATA", "%RND0"}, {"%QUE0", "%TEST"}};

void checkDecompressed(const BzResult& r, std::size_t cap) {
    check(r.data.size() <= cap);
    check(r.code == 0 || (r.code < 0 && r.data.empty()));
    check(!r.overLimit || r.code != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as a stream, under a small cap taken from its first byte; over it, under a larger one.
    const std::size_t cap = size == 0 ? 0 : std::size_t{data[0]} * 64;
    const BzResult small = kv::formats::bzDecompress(input, cap);
    checkDecompressed(small, cap);
    if (small.overLimit) {
        const BzResult whole = kv::formats::bzDecompress(input, std::size_t{1} << 24);
        checkDecompressed(whole, std::size_t{1} << 24);
        check(whole.code != 0 || whole.data.size() > cap);
    }

    // The input as the data of a payload entry.
    const BzResult packed = kv::formats::bzCompress(input);
    check(packed.code == 0 && !packed.data.empty());
    const BzResult back = kv::formats::bzDecompress(packed.data, size);
    check(back.code == 0 && back.data == input);
    if (size > 0) {
        const BzResult over = kv::formats::bzDecompress(packed.data, size - 1);
        check(over.code != 0 && over.overLimit && over.data.empty());
    }
    for (const auto& [mark26, mark0] : kMarkers) {
        for (std::string_view plain : {input, std::string_view(packed.data)}) {
            const std::string masked = kv::formats::MASKBINDATA(plain, mark26, mark0);
            check(masked.find('\0') == std::string::npos && masked.find('\x1A') == std::string::npos);
            const std::string unmasked = kv::formats::UNMASKBINDATA(masked, mark26, mark0);
            check(plain.find('%') != std::string_view::npos || unmasked == plain);
        }
    }
    return 0;
}
