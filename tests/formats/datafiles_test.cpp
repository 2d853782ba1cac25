// Files shipped with the program are found beside it (build tree) or in ../share/kvarton (installed).

#include "formats/datafiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::formats {
namespace {

void touch(const std::string& path) {
    std::ofstream(path) << "x";
}

TEST(ShippedFiles, FoundBesideTheProgramFirstThenInShareKvarton) {
    struct Case {
        bool beside;
        bool shared;
        std::string expected; // relative to the root, empty for none
    };
    const Case cases[] = {
        {true, false, "usr/bin/TPTL.dbf"},
        {false, true, "usr/share/kvarton/TPTL.dbf"},
        {true, true, "usr/bin/TPTL.dbf"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        testsupport::TempDir root;
        const std::string bin = root.sub("usr/bin");
        const std::string share = root.sub("usr/share/kvarton");
        if (c.beside) {
            touch(bin + "TPTL.dbf");
        }
        if (c.shared) {
            touch(share + "TPTL.dbf");
        }
        const std::string expected = c.expected.empty() ? "" : root.file(c.expected);
        EXPECT_EQ(shippedFileFor(bin, "TPTL.dbf"), expected) << c.beside << c.shared;
        // The folder may be given without its final separator.
        EXPECT_EQ(shippedFileFor(root.file("usr/bin"), "TPTL.dbf"), expected) << c.beside << c.shared;
    }
}

TEST(ShippedFiles, AFolderOfThatNameIsNotAFile) {
    testsupport::TempDir root;
    const std::string bin = root.sub("usr/bin");
    root.sub("usr/bin/kvarton-help.html");
    root.sub("usr/share/kvarton/kvarton-help.html");
    EXPECT_EQ(shippedFileFor(bin, "kvarton-help.html"), "");
}

} // namespace
} // namespace kv::formats
