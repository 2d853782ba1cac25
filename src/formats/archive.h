#pragma once
// The container archive that carries a test: an 8-character decimal header with the descriptor's length,
// the descriptor ("CMNT#c^" then "name#size^" per entry), the comment, then the entries' bytes back to back.
// Numbers are decimal text; there are no binary integers, checksums or end marker.
// Results are "0" or a bzip2 result code as decimal text. All strings are binary-safe byte strings.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::formats {

// One record of the entry table; the comment is the first record, named "CMNT".
struct ArhEntry {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Writes the archive CFILEARH from AITEMS (file paths, or in-memory items "~" + name padded to 19 characters
// + data), compressing each entry with bzip2 when LBZIP is true. An omitted comment is stored as one blank.
// An entry name that is empty, holds "#" or "^", or is "CMNT" (the comment's) is refused: the file is left
// empty and the result is BZ_PARAM_ERROR (-2).
// Paths are the platform's own (core/fileio.h); entry names are Windows-1251: a file whose name the code page
// cannot hold is refused (BZ_PARAM_ERROR), and the file stays empty.
std::string CREATEARHFILE(std::string_view CFILEARH, const std::vector<std::string>& AITEMS, bool LBZIP = false,
                          std::optional<std::string_view> CCMNT = std::nullopt);

// An in-memory item of AITEMS: "~" + name padded with blanks to 20 characters, then the data.
std::string memoryItem(std::string_view name, std::string_view data);

// The archive's comment (empty when the file is not a readable archive).
std::string FILEFROMARH(std::string_view CFILEARH);

// What an extraction left out: entries whose name is not a plain file name, and files that could not be written.
struct ExtractReport {
    std::vector<std::string> skippedNames;
    std::vector<std::string> unwrittenNames;
};

// Writes the entries named in ANAMES (every entry but the comment when omitted) to CFOLDER + name, the
// Windows-1251 entry name turned into the platform's name only here; a name is looked up among the entries
// after the comment (the first of that name), so the comment is never written.
// An entry whose name is not a plain file name (see isSafeEntryName) is never written; it is listed in
// report when one is given. Returns "0" or the bzip2 code of the first failed decompression.
std::string FILEFROMARH(std::string_view CFILEARH, const std::optional<std::vector<std::string>>& ANAMES,
                        bool LBZIP = false, std::string_view CFOLDER = {}, ExtractReport* report = nullptr);

// The data of the entry CENTRY (empty when there is none), or the bzip2 code as text when decompression fails.
std::string STRFROMARH(std::string_view CFILEARH, std::string_view CENTRY, bool LBZIP = false);

// Names of all entries but the comment, in descriptor order.
std::vector<std::string> LISTFILEARH(std::string_view CFILEARH);

// The entry table of an open archive of fileSize bytes. Empty when the header is not a number or the
// descriptor or the comment does not fit in the file; entries after the first one that reaches past the end
// of the file are dropped.
std::vector<ArhEntry> READDESCRARH(std::istream& file, std::uint64_t fileSize);

// The entry table of the archive file (READDESCRARH), read once for callers that keep it; empty when the
// file is not a readable archive.
std::vector<ArhEntry> entryTableArh(std::string_view CFILEARH);

// The stored bytes of one entry of that table; nothing when the file cannot be read to the entry's end.
std::optional<std::string> entryDataArh(std::string_view CFILEARH, const ArhEntry& entry);

// True for a name that can be written inside a folder without leaving it: not empty, not "." or "..",
// no "/" or "\", no ":" drive prefix, and no byte below 32.
bool isSafeEntryName(std::string_view name);

// Byte 26 replaced by CMARK26, then byte 0 by CMARK0; and the reverse.
std::string MASKBINDATA(std::string_view CDATA, std::string_view CMARK26, std::string_view CMARK0);
std::string UNMASKBINDATA(std::string_view CDATA, std::string_view CMARK26, std::string_view CMARK0);

} // namespace kv::formats
