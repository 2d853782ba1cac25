/*
 * Wraps libbz2's streaming API to compress or decompress a whole buffer in memory. Each call gets
 * at most kChunk bytes of input and output, so the library's unsigned counters never overflow.
 * Positions advance by how far those counters fell during the call. Decompression grows its buffer
 * by doubling up to the limit. Once full, it probes for one more byte to tell an output of exactly
 * limit bytes from one that is too large.
 */
#include "formats/bzip2.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>

namespace kv::formats {

namespace {
// The library counts in unsigned int; feed it at most this much per call.
constexpr std::size_t kChunk = std::size_t{1} << 30;
} // namespace

BzResult bzCompress(std::string_view data) {
    BzResult result;
    bz_stream strm{};
    int rc = BZ2_bzCompressInit(&strm, 9, 0, 0);
    if (rc != BZ_OK) {
        result.code = rc;
        return result;
    }
    // bzip2 never grows data by more than about 1% plus 600 bytes.
    std::string out;
    // The buffer starts above that bound, and the loop still doubles it whenever fewer than 4096
    // bytes are free, so a rare larger output cannot fail.
    out.resize(data.size() + data.size() / 100 + 1024);
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    for (;;) {
        const std::size_t inLeft = data.size() - inPos;
        strm.next_in = const_cast<char*>(data.data() + inPos);
        // Capping at kChunk (2^30) keeps the cast to unsigned exact: for example, 3 GiB of input
        // is fed as 1 GiB pieces.
        strm.avail_in = static_cast<unsigned>(std::min(inLeft, kChunk));
        if (out.size() - outPos < 4096) {
            out.resize(out.size() * 2 + 4096);
        }
        strm.next_out = out.data() + outPos;
        strm.avail_out = static_cast<unsigned>(std::min(out.size() - outPos, kChunk));
        const unsigned availIn = strm.avail_in;
        const unsigned availOut = strm.avail_out;
        // BZ_FINISH is requested only once the remaining input fits in this call; before that the
        // data is fed with BZ_RUN.
        const bool last = inLeft <= kChunk;
        rc = BZ2_bzCompress(&strm, last ? BZ_FINISH : BZ_RUN);
        // The library only decrements avail_in and avail_out, so the drop in each gives the bytes
        // consumed and produced.
        inPos += availIn - strm.avail_in;
        outPos += availOut - strm.avail_out;
        if (rc == BZ_STREAM_END) {
            break;
        }
        if (rc != BZ_RUN_OK && rc != BZ_FINISH_OK) {
            BZ2_bzCompressEnd(&strm);
            result.code = rc;
            return result;
        }
    }
    BZ2_bzCompressEnd(&strm);
    out.resize(outPos);
    result.data = std::move(out);
    return result;
}

BzResult bzDecompress(std::string_view data, std::size_t limit) {
    BzResult result;
    bz_stream strm{};
    int rc = BZ2_bzDecompressInit(&strm, 0, 0);
    if (rc != BZ_OK) {
        result.code = rc;
        return result;
    }
    std::string out;
    // The first size is four times the input, at least 4096 and never above limit: 100 input bytes
    // give 4096, or 1000 if limit is 1000.
    out.resize(std::min(limit, std::max<std::size_t>(data.size() * 4, 4096)));
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    for (;;) {
        if (outPos == out.size()) {
            if (out.size() >= limit) {
                // The buffer is full: the stream is over the limit unless it ends exactly here.
                char probe = 0;
                strm.next_in = const_cast<char*>(data.data() + inPos);
                strm.avail_in = static_cast<unsigned>(std::min(data.size() - inPos, kChunk));
                strm.next_out = &probe;
                strm.avail_out = 1;
                rc = BZ2_bzDecompress(&strm);
                // The stream ended without writing into the probe, so the output is exactly limit
                // bytes.
                if (rc == BZ_STREAM_END && strm.avail_out == 1) {
                    rc = BZ_OK; // exactly limit bytes
                } else if (strm.avail_out == 0) {
                    rc = BZ_MEM_ERROR;
                    result.overLimit = true;
                } else if (rc == BZ_OK) {
                    rc = BZ_UNEXPECTED_EOF; // input used up without more output
                }
                break;
            }
            // Doubling is capped at limit (4096 becomes 8192), so the next full buffer triggers
            // the probe.
            out.resize(std::min(limit, out.size() * 2));
        }
        const std::size_t inLeft = data.size() - inPos;
        strm.next_in = const_cast<char*>(data.data() + inPos);
        strm.avail_in = static_cast<unsigned>(std::min(inLeft, kChunk));
        strm.next_out = out.data() + outPos;
        strm.avail_out = static_cast<unsigned>(std::min(out.size() - outPos, kChunk));
        const unsigned availIn = strm.avail_in;
        const unsigned availOut = strm.avail_out;
        rc = BZ2_bzDecompress(&strm);
        inPos += availIn - strm.avail_in;
        outPos += availOut - strm.avail_out;
        if (rc == BZ_STREAM_END) {
            rc = BZ_OK;
            break;
        }
        if (rc != BZ_OK) {
            break;
        }
        // No input left and no progress possible: the stream is cut short.
        if (inPos == data.size() && strm.avail_out > 0) {
            rc = BZ_UNEXPECTED_EOF;
            break;
        }
    }
    BZ2_bzDecompressEnd(&strm);
    result.code = rc;
    // Output is kept only on success; a failed result carries an empty string.
    if (rc == BZ_OK) {
        out.resize(outPos);
        result.data = std::move(out);
    }
    return result;
}

} // namespace kv::formats
