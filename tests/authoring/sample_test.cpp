// The shipped sample document converts through LibreOffice and passes validation, so it stays a working
// example of every block and answer type.

#include "authoring/validation.h"
#include "authoring/wordhtml.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace core = kv::core;
using core::toUtf8;
using kv::testsupport::slurp;

class Sample : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kv sample XXXXXX";
        root_ = mkdtemp(pattern);
        // The document and its media are copied, so nothing is ever written into the source tree.
        docs_ = root_ / "examples";
        fs::copy(fs::path(KV_SOURCE_DIR) / "examples", docs_, fs::copy_options::recursive);
        fs::create_directories(root_ / "app");
        fs::create_directories(root_ / "tmp");
        auto& g = core::state();
        g.PATHAPP = (root_ / "app").string();
        g.PATHTMP = (root_ / "tmp").string() + "/";
        g.projectFolder = docs_.string() + "/";
        g.CFILEZIP = g.PATHAPP + "/merge";
        g.CFILETEST = g.projectFolder + "sample.docx";
        dialogs_.questionAnswer = true;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string entry(std::string_view name, std::string_view m26, std::string_view m0) const {
        const std::string masked = kv::formats::STRFROMARH(core::state().CFILEZIP, name);
        return kv::formats::bzDecompress(kv::formats::UNMASKBINDATA(masked, m26, m0)).data;
    }

    fs::path root_, docs_;
    core::CollectingDialogs dialogs_;
    core::DialogsScope scope_{dialogs_};
};

TEST_F(Sample, ConvertsAndBuildsItsPayload) {
    std::string style;
    const auto text = kv::authoring::WORDHTML(core::state().CFILETEST, style);
    ASSERT_TRUE(text.has_value()) << (dialogs_.messages.empty() ? "" : toUtf8(dialogs_.messages[0]));

    ASSERT_TRUE(kv::authoring::CONTRTEST(style, *text))
        << toUtf8(core::readFile(core::state().PATHAPP + "/testlog.txt").value_or("no log"))
        << (dialogs_.messages.empty() ? "" : toUtf8(dialogs_.messages[0]));
    EXPECT_TRUE(dialogs_.messages.empty());

    const std::string zip = core::state().CFILEZIP;
    EXPECT_EQ(toUtf8(kv::formats::FILEFROMARH(zip)), "Пример теста Kvarton:Kvarton-QZ=3.5=pk10~htmdb!!"
                                                     "1:Математика:5:0:10*2:Естествознание:6:0:10*");

    // The media files in question order, the description's picture from the converter, then the payload.
    const auto names = kv::formats::LISTFILEARH(zip);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "plan.png");
    EXPECT_EQ(names[1], "signal.wav");
    EXPECT_TRUE(fs::exists(root_ / "tmp" / "tw.files" / names[2])) << names[2];
    EXPECT_EQ(names[3], "testd");
    EXPECT_EQ(names[4], "testc");
    EXPECT_EQ(kv::formats::STRFROMARH(zip, "signal.wav"), slurp(docs_ / "signal.wav"));

    // One index line per question: every answer type, the plan-zone question with its picture, the sound.
    const std::string index = entry("testd", "%DATA", "%RND0");
    const std::string expected = "1|1|1|1 | |0110| | | |\r\n"
                                 "2|1|2|1 |N|51| | | |\r\n"
                                 "3|1|3|2 |R|3241| | | |\r\n"
                                 "4|1|4|2 |Z|42,56,72=6,7*7,8*8,9| | | |\r\n"
                                 "5|1|5|1 |V|3=90°,120°,180°,360°| | | |\r\n"
                                 "6|2|1|1 |N|9.7=9.9| | | |\r\n"
                                 "7|2|2|1 |D|12.04.1961| | | |\r\n"
                                 "8|2|3|2 |I|ВБА| | | |\r\n"
                                 "9|2|4|1 |S|Ампер==А| | | |\r\n"
                                 "10|2|5|2 |P|220 40 150 100| |plan.png | |\r\n"
                                 "11|2|6|1 | |010|signal.wav | | |";
    EXPECT_EQ(toUtf8(index), expected);

    // The content carries the description with its picture, the hint panel and the grading rule.
    const std::string content = entry("testc", "%QUE0", "%TEST");
    EXPECT_NE(content.find("src=\"" + names[2] + "\""), std::string::npos);
    EXPECT_NE(content.find("id=\"Obv\""), std::string::npos);
    EXPECT_NE(content.find("[QUE11]"), std::string::npos);
    // The placeholders of the variant question reach the player in one piece.
    EXPECT_NE(content.find("Z1 и Z2"_w), std::string::npos);
    EXPECT_TRUE(core::endsWith(content, "[RESULT]PROC:80=Отлично:50=Хорошо:0=Нужно повторить материал[RESULT]\r\n"_w));
}

} // namespace
