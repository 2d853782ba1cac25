/*
 * Reads and writes a simple container. It starts with an 8-character, blank-padded decimal length
 * of a descriptor, followed by the descriptor itself as "name#size^" records, then the stored
 * bytes of every record back to back. The writer puts the comment first under CMNT, and readers
 * take entry 0 as the comment whatever its name. CREATEARHFILE builds the descriptor while it
 * collects items from files or from "~" memory items, optionally bzip2-packing each one. The
 * readers go through openArchive, which takes the table from READDESCRARH and hands offsets to
 * readEntry. Extraction leaves out the comment, refuses names with path characters and converts
 * entry names to platform names before writing.
 */
#include "formats/archive.h"

#include "core/fileio.h"
#include "core/text.h"
#include "formats/bzip2.h"

#include <bzlib.h>

#include <fstream>
#include <limits>
#include <unordered_map>

namespace kv::formats {

namespace {

// Width of the decimal descriptor-length field at the start of every archive.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kItemNameField = 19; // characters 2 to 20 of an in-memory item
constexpr std::string_view kCommentName = "CMNT";

std::string codeText(int code) {
    return std::to_string(code);
}

// Plain decimal digits, clamped to the largest 64-bit value; 0 when there are none.
std::uint64_t decimalValue(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // value*10+digit would pass the maximum exactly when value > (max-digit)/10. Clamping
        // makes an oversized length fail the later bounds tests instead of wrapping to a small
        // number.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        value = value * 10 + digit;
    }
    return value;
}

// Keeps the stream open together with its table, so that extraction reads every entry from one
// open file. size stays 0 and entries stays empty when the file cannot be opened or measured.
struct OpenArchive {
    std::ifstream file;
    std::uint64_t size = 0;
    std::vector<ArhEntry> entries;
};

// Opens the archive and reads its entry table; an unreadable file gives an empty table.
OpenArchive openArchive(std::string_view path) {
    OpenArchive arh;
    arh.file.open(core::fsPath(path), std::ios::binary);
    if (!arh.file) {
        return arh;
    }
    arh.file.seekg(0, std::ios::end);
    const auto end = arh.file.tellg();
    // tellg reports -1 when the position cannot be found, which is then treated like an unreadable
    // file.
    if (end < 0) {
        return arh;
    }
    arh.size = static_cast<std::uint64_t>(end);
    arh.entries = READDESCRARH(arh.file, arh.size);
    return arh;
}

const ArhEntry* findEntry(const std::vector<ArhEntry>& entries, std::string_view name) {
    for (const auto& entry : entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// The entries that can be extracted as files, by name, built once per extraction: every record but the comment,
// the first of several with one name.
std::unordered_map<std::string_view, const ArhEntry*> fileIndex(const std::vector<ArhEntry>& entries) {
    std::unordered_map<std::string_view, const ArhEntry*> index;
    index.reserve(entries.size());
    // Starting at 1 leaves out the comment, and try_emplace keeps the first entry of a repeated
    // name. The keys are views into the entries' names, so the index is only usable while that
    // vector lives.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        index.try_emplace(entries[i].name, &entries[i]);
    }
    return index;
}

// The stored bytes of an entry that READDESCRARH has checked to lie inside the file.
std::string readEntry(std::ifstream& file, const ArhEntry& entry) {
    std::string data(static_cast<std::size_t>(entry.size), '\0');
    // An earlier read that hit end of file leaves the stream failed, and seekg would then not
    // move, so the state is cleared first. Trimming to gcount means a short read yields fewer
    // bytes rather than trailing zeros.
    file.clear();
    file.seekg(static_cast<std::streamoff>(entry.offset));
    file.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(file.gcount()));
    return data;
}

struct Item {
    std::string name;
    std::string data;
};

} // namespace

std::vector<ArhEntry> READDESCRARH(std::istream& file, std::uint64_t fileSize) {
    std::vector<ArhEntry> entries;
    // A file shorter than the header cannot hold one, and this test also keeps fileSize -
    // kHeaderSize below from wrapping.
    if (fileSize < kHeaderSize) {
        return entries;
    }
    char header[kHeaderSize];
    file.clear();
    file.seekg(0);
    if (!file.read(header, kHeaderSize)) {
        return entries;
    }
    // Blanks, then at least one digit, then nothing else.
    std::string_view head(header, kHeaderSize);
    // For example, "      42" gives a descriptor of 42 bytes. An all-blank header, or a blank
    // after a digit as in "  12 345", gives no table.
    const auto firstDigit = head.find_first_not_of(' ');
    if (firstDigit == std::string_view::npos) {
        return entries;
    }
    for (char c : head.substr(firstDigit)) {
        if (c < '0' || c > '9') {
            return entries;
        }
    }
    const std::uint64_t descrSize = decimalValue(head.substr(firstDigit));
    // Tested as a subtraction from fileSize, so a clamped huge value cannot overflow an addition.
    if (descrSize > fileSize - kHeaderSize) {
        return entries;
    }
    std::string descr(static_cast<std::size_t>(descrSize), '\0');
    if (!file.read(descr.data(), static_cast<std::streamsize>(descr.size()))) {
        return entries;
    }

    // Entry data starts right after the descriptor, and each offset is the sum of the sizes before
    // it. With a 20-byte descriptor and a 1-byte comment, the comment sits at 28 and the next
    // entry at 29.
    std::uint64_t offset = kHeaderSize + descrSize;
    std::size_t pos = 0;
    while (pos < descr.size()) {
        // A descriptor without a final '^' still yields its last item. A trailing '^' leaves pos
        // equal to the size, so no empty entry is added.
        auto end = descr.find('^', pos);
        if (end == std::string::npos) {
            end = descr.size();
        }
        const std::string_view item(descr.data() + pos, end - pos);
        pos = end + 1;
        const auto hash = item.find('#');
        ArhEntry entry;
        entry.name = std::string(item.substr(0, hash));
        // An item without '#' gets size 0, and the first non-digit after '#' ends the number, so
        // "a#12x" has size 12.
        entry.size = hash == std::string_view::npos ? 0 : decimalValue(item.substr(hash + 1));
        entry.offset = offset;
        if (entry.size > fileSize - offset) {
            // This entry and every later one reach past the end of the file. Without its comment the file
            // is no archive at all.
            if (entries.empty()) {
                return {};
            }
            break;
        }
        offset += entry.size;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string CREATEARHFILE(std::string_view CFILEARH, const std::vector<std::string>& AITEMS, bool LBZIP,
                          std::optional<std::string_view> CCMNT) {
    // Without CCMNT a single blank is stored; a comment that is given but empty is stored with
    // size 0.
    const std::string comment = CCMNT ? std::string(*CCMNT) : std::string(" ");
    std::string descr = "CMNT#" + std::to_string(comment.size()) + "^";

    std::vector<Item> items;
    items.reserve(AITEMS.size());
    int failure = 0;
    for (const auto& element : AITEMS) {
        Item item;
        // A memory item carries its name in the 19 characters after the tilde, trimmed here, and
        // its data after them. An item of 20 characters or fewer has no data, and a lone "~" has
        // an empty name, which is refused below.
        if (!element.empty() && element[0] == '~') {
            item.name = std::string(core::alltrim(std::string_view(element).substr(1, kItemNameField)));
            if (element.size() > 1 + kItemNameField) {
                item.data = element.substr(1 + kItemNameField);
            }
        } else {
            auto content = core::readFile(element);
            if (!content) {
                failure = BZ_IO_ERROR;
                break;
            }
            // The file's platform name becomes the entry's Windows-1251 name; one the code page cannot
            // hold is refused.
            const std::optional<std::string> name = core::cp1251Name(core::fileNameOf(element));
            if (!name) {
                failure = BZ_PARAM_ERROR;
                break;
            }
            item.name = *name;
            item.data = std::move(*content);
        }
        // A name with "#" or "^" would break the descriptor; "CMNT" names the comment.
        if (item.name.empty() || item.name.find_first_of("#^") != std::string::npos || item.name == kCommentName) {
            failure = BZ_PARAM_ERROR;
            break;
        }
        if (LBZIP) {
            auto packed = bzCompress(item.data);
            if (packed.code != BZ_OK) {
                failure = packed.code;
                break;
            }
            item.data = std::move(packed.data);
        }
        descr += item.name + "#" + std::to_string(item.data.size()) + "^";
        items.push_back(std::move(item));
    }

    // Opening with trunc comes before the failure test, so a file already at CFILEARH is emptied
    // even when an item could not be taken.
    std::ofstream out(core::fsPath(CFILEARH), std::ios::binary | std::ios::trunc);
    if (failure != 0) {
        return codeText(failure); // the file stays empty
    }
    // 99999999 is the largest length that fits the 8-character header field.
    if (!out || descr.size() > 99999999) {
        return codeText(BZ_IO_ERROR);
    }
    std::string header = std::to_string(descr.size());
    // Left-padded with blanks to 8 characters, the form READDESCRARH accepts; a 42-byte descriptor
    // gives six blanks followed by 42.
    header.insert(0, kHeaderSize - header.size(), ' ');
    out << header << descr << comment;
    for (const auto& item : items) {
        out.write(item.data.data(), static_cast<std::streamsize>(item.data.size()));
    }
    out.close();
    // Closing before the test lets a failure in the final flush show up as BZ_IO_ERROR. "0" is the
    // success text.
    return out ? "0" : codeText(BZ_IO_ERROR);
}

// Gives the raw stored bytes of the first entry, the comment, without any decompression. The
// result is empty when there is no table.
std::string FILEFROMARH(std::string_view CFILEARH) {
    auto arh = openArchive(CFILEARH);
    if (arh.entries.empty()) {
        return {};
    }
    return readEntry(arh.file, arh.entries.front());
}

std::string FILEFROMARH(std::string_view CFILEARH, const std::optional<std::vector<std::string>>& ANAMES, bool LBZIP,
                        std::string_view CFOLDER, ExtractReport* report) {
    auto arh = openArchive(CFILEARH);
    std::vector<std::string> names;
    if (ANAMES) {
        names = *ANAMES;
    } else {
        // Without ANAMES every entry but the comment is asked for, in table order.
        for (std::size_t i = 1; i < arh.entries.size(); ++i) {
            names.push_back(arh.entries[i].name);
        }
    }
    const auto index = fileIndex(arh.entries);
    for (const auto& name : names) {
        const auto found = index.find(name);
        if (found == index.end()) {
            continue; // no such entry; the comment is never written as a file
        }
        const ArhEntry* entry = found->second;
        if (!isSafeEntryName(entry->name)) {
            if (report != nullptr) {
                report->skippedNames.push_back(entry->name);
            }
            continue;
        }
        std::string data = readEntry(arh.file, *entry);
        if (LBZIP) {
            auto unpacked = bzDecompress(data);
            // A bzip2 failure stops the extraction and returns its code as text, and the files
            // already written stay on disk.
            if (unpacked.code != BZ_OK) {
                return codeText(unpacked.code);
            }
            data = std::move(unpacked.data);
        }
        // A failed write is recorded only when a report is given, and it does not stop the later
        // entries.
        if (!core::writeFile(std::string(CFOLDER) + core::platformName(entry->name), data) && report != nullptr) {
            report->unwrittenNames.push_back(entry->name);
        }
    }
    return "0";
}

std::string STRFROMARH(std::string_view CFILEARH, std::string_view CENTRY, bool LBZIP) {
    auto arh = openArchive(CFILEARH);
    // Unlike FILEFROMARH, this search includes entry 0, so the comment can be read here; the first
    // entry with a matching name wins.
    const ArhEntry* entry = findEntry(arh.entries, CENTRY);
    if (entry == nullptr) {
        return {};
    }
    std::string data = readEntry(arh.file, *entry);
    if (!LBZIP) {
        return data;
    }
    auto unpacked = bzDecompress(data);
    // When decompression fails, the error code's decimal text is returned in place of the data.
    return unpacked.code == BZ_OK ? std::move(unpacked.data) : codeText(unpacked.code);
}

std::vector<ArhEntry> entryTableArh(std::string_view CFILEARH) {
    return openArchive(CFILEARH).entries;
}

std::optional<std::string> entryDataArh(std::string_view CFILEARH, const ArhEntry& entry) {
    std::ifstream file(core::fsPath(CFILEARH), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string data = readEntry(file, entry);
    // A read that brings back fewer bytes than the table records gives nullopt instead of partial
    // data.
    if (data.size() != entry.size) {
        return std::nullopt;
    }
    return data;
}

std::vector<std::string> LISTFILEARH(std::string_view CFILEARH) {
    auto arh = openArchive(CFILEARH);
    std::vector<std::string> names;
    // Starts at 1, so the comment is never listed.
    for (std::size_t i = 1; i < arh.entries.size(); ++i) {
        names.push_back(arh.entries[i].name);
    }
    return names;
}

// Refuses names that would reach outside the target folder or denote it: separators of both kinds,
// a drive colon, control bytes, "." and "..". Bytes from 128 up pass, since Windows-1251 letters
// use them.
bool isSafeEntryName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32 || c == '/' || c == '\\' || c == ':') {
            return false;
        }
    }
    return true;
}

// Replaces each 0x1A byte with CMARK26 and then each NUL with CMARK0. A mark text that already
// occurs in CDATA is turned into that byte by UNMASKBINDATA, so the round trip holds only for data
// without the marks.
std::string MASKBINDATA(std::string_view CDATA, std::string_view CMARK26, std::string_view CMARK0) {
    return core::replaceAll(core::replaceAll(CDATA, std::string_view("\x1A", 1), CMARK26), std::string_view("\0", 1),
                            CMARK0);
}

std::string UNMASKBINDATA(std::string_view CDATA, std::string_view CMARK26, std::string_view CMARK0) {
    return core::replaceAll(core::replaceAll(CDATA, CMARK26, std::string_view("\x1A", 1)), CMARK0,
                            std::string_view("\0", 1));
}

// Builds the memory form that CREATEARHFILE reads: a tilde, the name padded with blanks to fill
// characters 2 to 20, then the data. A longer name is cut by the resize, so a 25-character name
// keeps only its first 19.
std::string memoryItem(std::string_view name, std::string_view data) {
    std::string item = '~' + std::string(name);
    item.resize(20, ' ');
    item += data;
    return item;
}

} // namespace kv::formats
