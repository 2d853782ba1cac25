/*
 * Exercises the archive format through its public calls. CREATEARHFILE writes the descriptor
 * length right-aligned in 8 characters, then a descriptor of name#size^ pairs that starts with
 * CMNT for the comment, then the comment and each entry's data in order. FILEFROMARH with only a
 * path returns the comment; with names and a folder it extracts entries and returns "0" or a bzip2
 * error code as text. STRFROMARH returns one entry and LISTFILEARH the entry names. MASKBINDATA,
 * UNMASKBINDATA, bzCompress and bzDecompress are checked alongside, as is the reading of damaged
 * or hostile archives.
 */
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "test_util.h"

#include <bzlib.h>

#include <random>

using namespace kv::formats;
using kv::testing::slurp;
using kv::testing::spit;
using kv::testing::TempDir;

namespace {

// An in-memory archive item: "~" + name padded to 19 characters + data.
std::string item(const std::string& name, const std::string& data) {
    std::string padded = name;
    // resize pads short names with blanks and cuts longer ones to 19 characters.
    padded.resize(19, ' ');
    return "~" + padded + data;
}

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(n, '\0');
    for (auto& c : s) {
        c = static_cast<char>(byte(gen));
    }
    return s;
}

// Header and descriptor followed by the rest of the file.
std::string framed(const std::string& descr, const std::string& rest) {
    std::string header = std::to_string(descr.size());
    // E.g. a 15-byte descriptor gives six blanks and then 15.
    header.insert(0, 8 - header.size(), ' ');
    return header + descr + rest;
}

} // namespace

TEST(Archive, WorkedExampleIsByteExact) {
    TempDir tmp;
    const auto path = tmp.file("a.pkd");
    // Descriptor CMNT#3^testd#5^ is 15 bytes, so the header is six blanks and 15; the comment abc
    // and the data HELLO follow it.
    ASSERT_EQ(CREATEARHFILE(path, {item("testd", "HELLO")}, false, "abc"), "0");
    EXPECT_EQ(slurp(path), "      15CMNT#3^testd#5^abcHELLO");
    EXPECT_EQ(FILEFROMARH(path), "abc");
    EXPECT_EQ(STRFROMARH(path, "testd"), "HELLO");
    EXPECT_EQ(LISTFILEARH(path), std::vector<std::string>{"testd"});
}

TEST(Archive, WritingEdgeCases) {
    struct Case {
        const char* what;
        std::vector<std::string> items;
        std::optional<std::string> comment;
        std::string file;
    };
    // With no items, a one-character comment gives the 7-byte descriptor CMNT#1^; an entry without
    // data is written with size 0, a bare ~e is taken as a name with no data, and blanks around a
    // name are trimmed.
    const std::vector<Case> cases = {
        {"no items", {}, "c", "       7CMNT#1^c"},
        {"omitted comment is one blank", {}, std::nullopt, "       7CMNT#1^ "},
        {"item without data has size 0", {item("e", ""), item("f", "xy")}, "", "      15CMNT#0^e#0^f#2^xy"},
        {"short item: name only", {"~e"}, "", "      11CMNT#0^e#0^"},
        {"name trimmed", {item("  n ", "D")}, "", "      11CMNT#0^n#1^D"},
    };
    TempDir tmp;
    for (const auto& c : cases) {
        const auto path = tmp.file("w.pkd");
        const auto rc = c.comment ? CREATEARHFILE(path, c.items, false, *c.comment) : CREATEARHFILE(path, c.items);
        EXPECT_EQ(rc, "0") << c.what;
        EXPECT_EQ(slurp(path), c.file) << c.what;
    }
}

TEST(Archive, LookupIsFirstExactName) {
    TempDir tmp;
    const auto path = tmp.file("l.pkd");
    // The whole name must match, and of the two testd entries the first wins.
    ASSERT_EQ(CREATEARHFILE(path, {item("testdx", "X"), item("testd", "D1"), item("testd", "D2"), item("e", "")}), "0");
    EXPECT_EQ(STRFROMARH(path, "testd"), "D1");
    EXPECT_EQ(STRFROMARH(path, "test"), "");
    EXPECT_EQ(STRFROMARH(path, "e"), "");
    // Asking for CMNT returns the archive's comment, here the default single blank.
    EXPECT_EQ(STRFROMARH(path, "CMNT"), " ");
    EXPECT_EQ(LISTFILEARH(path), (std::vector<std::string>{"testdx", "testd", "testd", "e"}));

    const auto onlyComment = tmp.file("c.pkd");
    ASSERT_EQ(CREATEARHFILE(onlyComment, {}, false, "just a comment"), "0");
    EXPECT_TRUE(LISTFILEARH(onlyComment).empty());
}

// The comment is never written as a file: a request for "CMNT" finds only an entry of that name in a foreign
// archive, and nothing in one that has none.
TEST(Archive, CommentIsNeverExtractedAsAFile) {
    TempDir tmp;
    std::filesystem::create_directory(tmp.path() / "out");
    const auto out = tmp.dir() + "out/";
    const auto plain = tmp.file("plain.pkd");
    spit(plain, framed("CMNT#3^a#1^", "abcA"));
    EXPECT_EQ(FILEFROMARH(plain, std::vector<std::string>{"CMNT", "a"}, false, out), "0");
    EXPECT_FALSE(std::filesystem::exists(out + "CMNT"));
    EXPECT_EQ(slurp(out + "a"), "A");

    const auto foreign = tmp.file("foreign.pkd");
    // Here an entry truly named CMNT holds zz after the comment abc; the path-only call below
    // still returns the comment.
    spit(foreign, framed("CMNT#3^CMNT#2^a#1^", "abczzA"));
    EXPECT_EQ(FILEFROMARH(foreign, std::vector<std::string>{"CMNT"}, false, out), "0");
    EXPECT_EQ(slurp(out + "CMNT"), "zz");
    std::filesystem::remove(out + "CMNT");
    EXPECT_EQ(FILEFROMARH(foreign, std::nullopt, false, out), "0");
    EXPECT_EQ(slurp(out + "CMNT"), "zz");
    EXPECT_EQ(FILEFROMARH(foreign), "abc");
}

// Many entries: every name is found through one index, the first entry of a name wins. (Loading 100,000
// entries is measured by hand; it must take about as long as writing their files.)
TEST(Archive, ManyEntriesExtractFirstOfEachName) {
    TempDir tmp;
    std::vector<std::string> items;
    std::vector<std::string> names;
    // Each name e0..e999 appears twice, first holding i and then i + 1000; the requested names run
    // from e1999 down to e0, so e1000 and above are absent.
    for (int i = 0; i < 2000; ++i) {
        items.push_back(item("e" + std::to_string(i % 1000), std::to_string(i)));
        names.push_back("e" + std::to_string(1999 - i));
    }
    const auto path = tmp.file("many.pkd");
    ASSERT_EQ(CREATEARHFILE(path, items), "0");
    std::filesystem::create_directory(tmp.path() / "out");
    const auto out = tmp.dir() + "out/";
    EXPECT_EQ(FILEFROMARH(path, names, false, out), "0");
    // Each file holds the first entry of its name, the number i, and the absent names did not fail
    // the call.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(slurp(out + "e" + std::to_string(i)), std::to_string(i)) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(out + "e1000"));
}

TEST(Archive, FileItemsAndExtraction) {
    TempDir tmp;
    const auto media = randomBytes(5000, 7);
    spit(tmp.file("pic.jpg"), media);
    const auto path = tmp.file("m.pkd");
    // A plain path is packed as a file entry named by its last component, here pic.jpg.
    ASSERT_EQ(CREATEARHFILE(path, {tmp.file("pic.jpg"), item("testd", "D")}, false, "cm"), "0");
    EXPECT_EQ(LISTFILEARH(path), (std::vector<std::string>{"pic.jpg", "testd"}));

    std::filesystem::create_directory(tmp.path() / "out");
    const auto out = tmp.dir() + "out/";
    // Only the requested names are written: missing is ignored, and testd appears only after the
    // nullopt call below extracts every entry.
    EXPECT_EQ(FILEFROMARH(path, std::vector<std::string>{"pic.jpg", "missing"}, false, out), "0");
    EXPECT_EQ(slurp(out + "pic.jpg"), media);
    EXPECT_FALSE(std::filesystem::exists(out + "testd"));
    EXPECT_EQ(FILEFROMARH(path, std::nullopt, false, out), "0");
    EXPECT_EQ(slurp(out + "testd"), "D");

    ExtractReport report;
    // Extracting into a folder that does not exist still returns "0"; the names that could not be
    // written come back in the report.
    EXPECT_EQ(FILEFROMARH(path, std::nullopt, false, tmp.dir() + "no-such-folder/", &report), "0");
    EXPECT_EQ(report.unwrittenNames, (std::vector<std::string>{"pic.jpg", "testd"}));
}

TEST(Archive, RandomBinaryRoundTripThroughMaskingAndArchive) {
    TempDir tmp;
    // Each pass writes and reads with the same bzip flag, first off and then on.
    for (bool bzip : {false, true}) {
        std::string data = randomBytes(20000, bzip ? 1 : 2);
        data += std::string("\x1A\0\0\x1A", 4);
        // The raw entry starts and ends with zero and 0x1A bytes and must still read back whole.
        data.insert(0, std::string("\0\x1A", 2));
        const auto compressed = bzCompress(data);
        ASSERT_EQ(compressed.code, 0);
        // Masking the compressed stream leaves no zero or 0x1A byte in it.
        const auto masked = MASKBINDATA(compressed.data, "%DATA", "%RND0");
        EXPECT_EQ(masked.find('\0'), std::string::npos);
        EXPECT_EQ(masked.find('\x1A'), std::string::npos);

        const auto path = tmp.file("r.pkd");
        ASSERT_EQ(CREATEARHFILE(path, {item("testd", masked), item("raw", data)}, bzip, "x"), "0");
        const auto back = STRFROMARH(path, "testd", bzip);
        const auto unpacked = bzDecompress(UNMASKBINDATA(back, "%DATA", "%RND0"));
        ASSERT_EQ(unpacked.code, 0);
        EXPECT_EQ(unpacked.data, data);
        EXPECT_EQ(STRFROMARH(path, "raw", bzip), data);
    }
}

TEST(Archive, MaskingEdgeCases) {
    const std::string data("\x1A\0\x1A\x1A\0\0ab\0\x1A", 10);
    EXPECT_EQ(UNMASKBINDATA(MASKBINDATA(data, "%QUE0", "%TEST"), "%QUE0", "%TEST"), data);
    // The first marker replaces 0x1A and the second a zero byte.
    EXPECT_EQ(MASKBINDATA(std::string("a\0\x1A", 3), "<26>", "<0>"), "a<0><26>");
    // A literal marker in the data comes back as the byte it stands for.
    EXPECT_EQ(UNMASKBINDATA("x%TESTy", "%QUE0", "%TEST"), std::string("x\0y", 3));
}

TEST(Archive, DecompressionFailureGivesTheCode) {
    TempDir tmp;
    const auto path = tmp.file("b.pkd");
    ASSERT_EQ(CREATEARHFILE(path, {item("a", "plain"), item("b", "not bzip")}), "0");
    // The archive was written without bzip2, so reading with the flag set fails on b's plain bytes
    // and returns BZ_DATA_ERROR_MAGIC as text instead of data.
    EXPECT_EQ(STRFROMARH(path, "b", true), std::to_string(BZ_DATA_ERROR_MAGIC));
    std::filesystem::create_directory(tmp.path() / "o");
    EXPECT_EQ(FILEFROMARH(path, std::nullopt, true, tmp.dir() + "o/"), std::to_string(BZ_DATA_ERROR_MAGIC));
}

TEST(Archive, UnwritableNamesAreRefused) {
    TempDir tmp;
    const auto path = tmp.file("n.pkd");
    // # and ^ delimit the descriptor and CMNT names the comment, so each is refused with
    // BZ_PARAM_ERROR even beside a valid item.
    for (const std::string name : {"a#b", "a^b", "CMNT"}) {
        spit(path, "old");
        EXPECT_EQ(CREATEARHFILE(path, {item("ok", "1"), item(name, "x")}), std::to_string(BZ_PARAM_ERROR)) << name;
        // A refused archive leaves the target empty; its old content is gone.
        EXPECT_EQ(slurp(path), "") << name;
    }
    spit(tmp.file("CMNT"), "a file named like the comment");
    EXPECT_EQ(CREATEARHFILE(path, {tmp.file("CMNT")}), std::to_string(BZ_PARAM_ERROR));
    EXPECT_EQ(CREATEARHFILE(path, {item("cmnt", "x")}), "0") << "names are case-sensitive";
    // A file item that cannot be read gives BZ_IO_ERROR.
    EXPECT_EQ(CREATEARHFILE(path, {tmp.file("no-such-file")}), std::to_string(BZ_IO_ERROR));
}

// Entry names are Windows-1251; files are named in the platform's own form (UTF-8 here). A file's name is turned
// into an entry name when it is packed and back when it is written; a name the code page lacks is refused.
TEST(Archive, EntryNamesAreWindows1251AndFilesKeepTheirPlatformNames) {
    TempDir tmp;
    const auto folder = tmp.path() / "café Тест";
    std::filesystem::create_directory(folder);
    spit(folder / "Рисунок 1.jpg", "picture");
    const auto path = (folder / "архив.pkd").string();
    ASSERT_EQ(CREATEARHFILE(path, {(folder / "Рисунок 1.jpg").string(), item("testd", "D")}), "0");
    // The é in the folder name does no harm: only entry names must fit the code page.
    EXPECT_EQ(LISTFILEARH(path), (std::vector<std::string>{"Рисунок 1.jpg"_w, "testd"}));

    const auto out = folder / "выход é";
    std::filesystem::create_directory(out);
    ASSERT_EQ(FILEFROMARH(path, std::nullopt, false, out.string() + "/"), "0");
    EXPECT_EQ(slurp(out / "Рисунок 1.jpg"), "picture");

    spit(folder / "café.jpg", "x");
    // The entry name café.jpg would need é, so packing the file is refused.
    EXPECT_EQ(CREATEARHFILE(path, {(folder / "café.jpg").string()}), std::to_string(BZ_PARAM_ERROR));
}

TEST(Archive, DamagedArchivesReadSafely) {
    struct Case {
        const char* what;
        std::string file;
        std::string comment;
        std::vector<std::string> names;
    };
    // Per damage, the expected comment and names: a header that is not a plain count or reaches
    // past the end gives neither; an entry whose data runs past the end or whose size overflows is
    // not listed, while one with a non-numeric size, no # or no final ^ still is.
    const std::vector<Case> cases = {
        {"empty file", "", "", {}},
        {"header not a number", "      1xCMNT#1^a", "", {}},
        {"header with sign", "     -15CMNT#3^testd#5^abcHELLO", "", {}},
        {"huge header", "99999999CMNT#3^abc", "", {}},
        {"descriptor beyond end", "      40CMNT#3^abc", "", {}},
        {"comment beyond end", "       7CMNT#9^ab", "", {}},
        {"entry beyond end", framed("CMNT#1^a#2^b#999999999999^", "cXYZ"), "c", {"a"}},
        {"size overflows", framed("CMNT#1^a#99999999999999999999999^", "cXY"), "c", {}},
        {"size not a number", framed("CMNT#1^a#zz^", "cXY"), "c", {"a"}},
        {"item without #", framed("CMNT#1^abc^", "c"), "c", {"abc"}},
        {"no final ^", framed("CMNT#1^a#1", "cX"), "c", {"a"}},
    };
    TempDir tmp;
    for (const auto& c : cases) {
        const auto path = tmp.file("d.pkd");
        spit(path, c.file);
        EXPECT_EQ(FILEFROMARH(path), c.comment) << c.what;
        EXPECT_EQ(LISTFILEARH(path), c.names) << c.what;
        // Even where b is named, its data is out of reach, so the lookup returns empty text.
        EXPECT_EQ(STRFROMARH(path, "b"), "") << c.what;
    }
    // A missing archive has no comment, and extracting from it still returns "0".
    EXPECT_EQ(FILEFROMARH(tmp.file("missing.pkd")), "");
    EXPECT_EQ(FILEFROMARH(tmp.file("missing.pkd"), std::nullopt, false, tmp.dir()), "0");
}

TEST(Archive, UnsafeEntryNamesAreNeverWritten) {
    TempDir tmp;
    const auto path = tmp.file("evil.pkd");
    ASSERT_EQ(CREATEARHFILE(path, {item("../evil", "1"), item("/tmp/x", "2"), item("a/b", "3"), item("a\\b", "4"),
                                   item("..", "5"), item("ok.txt", "6"), item(std::string("c\x01"), "7")}),
              "0");
    // target/a exists, so a/b could be written there if its name were not refused.
    std::filesystem::create_directories(tmp.path() / "target" / "a");
    const auto target = tmp.dir() + "target/";
    ExtractReport report;
    EXPECT_EQ(FILEFROMARH(path, std::nullopt, false, target, &report), "0");
    // Names with separators, .., a root path or a control character are skipped and reported in
    // archive order.
    EXPECT_EQ(report.skippedNames,
              (std::vector<std::string>{"../evil", "/tmp/x", "a/b", "a\\b", "..", std::string("c\x01")}));
    EXPECT_EQ(slurp(target + "ok.txt"), "6");
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "evil"));
    EXPECT_FALSE(std::filesystem::exists(target + "a/b"));
    std::size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path() / "target")) {
        files += e.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1u);
}

TEST(Bzip2, RoundTripAndLimits) {
    const std::string data = randomBytes(3000, 3) + std::string(100000, 'a');
    const auto packed = bzCompress(data);
    ASSERT_EQ(packed.code, 0);
    EXPECT_EQ(packed.data.substr(0, 4), "BZh9");
    EXPECT_EQ(bzDecompress(packed.data).data, data);
    // A 1,000-byte cap on 103,000 bytes of output fails with BZ_MEM_ERROR and sets overLimit.
    EXPECT_EQ(bzDecompress(packed.data, 1000).code, BZ_MEM_ERROR);
    EXPECT_TRUE(bzDecompress(packed.data, 1000).overLimit);
    EXPECT_EQ(bzDecompress(packed.data, data.size()).data, data) << "exactly the limit fits";
    // One byte under the exact size fails and returns no partial data.
    const auto over = bzDecompress(packed.data, data.size() - 1);
    EXPECT_EQ(over.code, BZ_MEM_ERROR);
    EXPECT_TRUE(over.overLimit);
    EXPECT_EQ(over.data, "");
    // A stream cut in half stays within the cap, so it is not over the limit; without a cap it
    // ends with BZ_UNEXPECTED_EOF, as empty input does.
    EXPECT_FALSE(bzDecompress(packed.data.substr(0, packed.data.size() / 2), data.size()).overLimit);
    EXPECT_EQ(bzDecompress(packed.data.substr(0, packed.data.size() / 2)).code, BZ_UNEXPECTED_EOF);
    EXPECT_EQ(bzDecompress("").code, BZ_UNEXPECTED_EOF);
    const auto empty = bzCompress("");
    ASSERT_EQ(empty.code, 0);
    EXPECT_EQ(bzDecompress(empty.data).data, "");
}
