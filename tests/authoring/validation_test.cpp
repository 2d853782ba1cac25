// Checking converted documents and building the payload archive.

#include "authoring/validation.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "support/russian_locale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace kv::authoring;
namespace core = kv::core;
namespace fs = std::filesystem;

// The worked example as the conversion hands it over: clean tags inside the word processor's paragraphs.
const std::string kExample = "<p>[HEADER]Sample test[HEADER]</p>\r\n<p>[DESCR]Answer every question.[DESCR]</p>\r\n"
                             "<p>[SECTION]1:Basics:2:2:10*[SECTION]</p>\r\n"
                             "<p>[RESULT]PROC:80=good:50=fair:0=poor[RESULT]</p>\r\n"
                             "<p>[QUE]Which of these numbers are prime? 1) four 2) five 3) seven</p>\r\n"
                             "<p>[DETAIL]011:2:1[DETAIL][QUE]</p>\r\n"
                             "<p>[QUE]Name the capital of France.[HINT]It stands on the Seine.[HINT]</p>\r\n"
                             "<p>[DETAIL]SParis:1:1[DETAIL][QUE]</p>\r\n";

// Each test points the global paths into a fresh folder. The app folder receives the archive
// "merge" and testlog.txt, doc is the project folder that media names are looked up in, and
// tmp/tw.files takes the place of the converter's picture folder. CONTRTEST is then called and its
// archive and log are read back.
class Validation : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps separate test processes apart. The folder is emptied
        // first so that files from an earlier run with the same id cannot leak in.
        root_ = fs::temp_directory_path() / ("kv-validation-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "app");
        fs::create_directories(root_ / "doc");
        fs::create_directories(root_ / "tmp" / "tw.files");
        auto& g = core::state();
        g.PATHAPP = (root_ / "app").string();
        // PATHTMP and projectFolder keep a trailing slash while PATHAPP has none, which is why the
        // archive path is joined with "/merge".
        g.PATHTMP = (root_ / "tmp").string() + "/";
        g.projectFolder = (root_ / "doc").string() + "/";
        g.CFILEZIP = g.PATHAPP + "/merge";
        g.CFILETEST = g.projectFolder + "sample.docx";
        dialogs_.questionAnswer = true;
    }
    void TearDown() override { fs::remove_all(root_); }
    void touch(const fs::path& p) { core::writeFile(p.string(), "data"); }
    std::string log() const { return core::readFile(core::state().PATHAPP + "/testlog.txt").value_or("<none>"); }
    // Reads one archive member, undoes its masking with the member's two marker strings and
    // decompresses it. testd always uses %DATA and %RND0, and testc uses %QUE0 and %TEST.
    std::string entry(std::string_view name, std::string_view m26, std::string_view m0) const {
        const std::string masked = kv::formats::STRFROMARH(core::state().CFILEZIP, name);
        return kv::formats::bzDecompress(kv::formats::UNMASKBINDATA(masked, m26, m0)).data;
    }

    fs::path root_;
    core::CollectingDialogs dialogs_;
    // Declared after dialogs_, so it is built after the dialogs it is given and destroyed before
    // them. Messages from every call in a test collect in dialogs_.messages.
    core::DialogsScope scope_{dialogs_};
};

TEST_F(Validation, WorkedExampleGivesTheIndexCommentAndContent) {
    const std::string style = "<style>p{}\r\n</style></head>\r\n";
    ASSERT_TRUE(CONTRTEST(style, kExample)) << core::toUtf8(log());
    const std::string zip = core::state().CFILEZIP;
    // The archive comment is the header, a fixed format tag and the [SECTION] text unchanged.
    EXPECT_EQ(kv::formats::FILEFROMARH(zip), "Sample test:Kvarton-QZ=3.5=pk10~htmdb!!1:Basics:2:2:10*");
    EXPECT_EQ(kv::formats::LISTFILEARH(zip), (std::vector<std::string>{"testd", "testc"}));
    // There is one line per question, joined by CRLF with none after the last. The fields are
    // number, section, place in the section, points followed by a blank, type letter (a blank for
    // option choice, as with answer 011), answer, then sound, plan and clip names, each followed
    // by a blank.
    EXPECT_EQ(entry("testd", "%DATA", "%RND0"), "1|1|1|2 | |011| | | |\r\n2|1|2|1 |S|Paris| | | |");

    const std::string content = entry("testc", "%QUE0", "%TEST");
    // The content starts with the style passed in, then the description with a blank inside each
    // tag, then each question between numbered [QUEn] tags.
    EXPECT_EQ(content.rfind(style + "[DESCR] Answer every question.[DESCR] \r\n[QUE1]", 0), 0u);
    EXPECT_NE(content.find("[QUE1]Which of these numbers are prime? 1) four 2) five 3) seven</p>\r\n<p>[QUE1]"),
              std::string::npos);
    EXPECT_NE(content.find("id=\"Obv\""), std::string::npos); // the hint became its hidden panel
    // [DETAIL] holds the answer key and is removed from the content.
    EXPECT_EQ(content.find("[DETAIL]"), std::string::npos);
    EXPECT_TRUE(core::endsWith(content, "[QUE2]\r\n\r\n[RESULT]PROC:80=good:50=fair:0=poor[RESULT]\r\n"));

    const std::string text = log();
    // The log's first CRLF is followed at once by another and then the test name. So the log
    // starts with one line, a blank line, and then the test and project file lines.
    EXPECT_EQ(text.find("\r\n\r\nТест: Sample test\r\nФайл проекта: "_w), text.find("\r\n"));
    // The log ends with the last question heading and a rule of 50 dashes, even when no question
    // has a fault.
    EXPECT_TRUE(core::endsWith(text, "    Вопрос N 2\r\n"_w + std::string(50, '-')));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Validation, NumbersAreBuiltTheSameUnderARussianLocale) {
    // Points written 2.50 stay 2.50 (a decimal comma would read back as 2 points).
    const kv::testsupport::RussianLocale russian;
    // The locale object lives for the whole test, so all of CONTRTEST runs under it.
    const std::string doc =
        "<p>[HEADER]T[HEADER]</p>\r\n<p>[DESCR]D[DESCR]</p>\r\n"
        "<p>[SECTION]1:Basics:1:0:10*[SECTION]</p>\r\n<p>[RESULT]PROC:80=good:0=poor[RESULT]</p>\r\n"
        "<p>[QUE]Free fall?</p>\r\n<p>[DETAIL]N9.7=9.9:2.50:1[DETAIL][QUE]</p>\r\n";
    ASSERT_TRUE(CONTRTEST("", doc)) << core::toUtf8(log());
    // The N answer 9.7=9.9 is kept as written, and the points keep both decimals.
    EXPECT_EQ(entry("testd", "%DATA", "%RND0"), "1|1|1|2.50 |N|9.7=9.9| | | |");
    EXPECT_EQ(kv::formats::FILEFROMARH(core::state().CFILEZIP), "T:Kvarton-QZ=3.5=pk10~htmdb!!1:Basics:1:0:10*");
}

TEST_F(Validation, EveryFaultOfEveryQuestionIsLoggedAndNothingIsBuilt) {
    // The file exists, so for question 5 the fault is only its extension, not a missing file.
    touch(root_ / "doc" / "song.txt");
    const std::string doc = "[HEADER]T[HEADER][SECTION]1:A:4:0:5*[SECTION]"
                            "[QUE]q1 [DETAIL]N abc:1:1[DETAIL][QUE]"   // not a number
                            "[QUE]q2 [DETAIL]V:1:1[DETAIL][QUE]"       // answer too short
                            "[QUE]q3 [DETAIL]N 10=5:1:7[DETAIL][QUE]"  // no section 7
                            "[QUE]q4 WAVE [DETAIL]Vx:1:1[DETAIL][QUE]" // three V messages, missing [WAVE]
                            "[QUE]q5 [WAVE]song.txt[WAVE][PLAN]../p.png[PLAN][DETAIL]0102:1:1[DETAIL][QUE]"
                            "[QUE][QUE]";
    // Checking goes on after a faulty question, so every question's messages are collected. Any
    // fault at all means no archive is written.
    EXPECT_FALSE(CONTRTEST("", doc));
    EXPECT_FALSE(fs::exists(core::state().CFILEZIP));
    const std::string expected =
        "    Вопрос N 1\r\n Ошибка!  Тип N - Не соответствует ответу\r\n"
        "    Вопрос N 2\r\n Ошибка! Отсутствует информация об ответе\r\n"
        "    Вопрос N 3\r\n Ошибка! Отсутствует раздел N 7\r\n"
        "    Вопрос N 4\r\n Ошибка!  Тип V -  Отсутствует \" = \"\r\n Ошибка!  Тип V -  Отсутствует правильный ответ"
        "\r\n Ошибка!  Отсутствует [WAVE]\r\n\r\n"
        "    Вопрос N 5\r\n Ошибка!  Неверный формат ответа\r\n Ошибка!  Формат звука только WAV MP3 MID song.txt"
        "\r\n Ошибка!  Отсутствует файл изображения плана ../p.png\r\n"
        "    Вопрос N 6\r\n Ошибка!  Отсутствует вопрос\r\n\r\n"
        "--------------------------------------------------\r\n Ошибка!  Раздел N1 Количество вопросов 4 <> 3"_w;
    const std::string text = log();
    // The log head holds paths that change from run to run, so only the part from the first
    // question heading on is compared.
    ASSERT_NE(text.find("    Вопрос N 1"_w), std::string::npos);
    EXPECT_EQ(core::toUtf8(text.substr(text.find("    Вопрос N 1"_w))), core::toUtf8(expected));
}

TEST_F(Validation, MediaFilesAreStoredOnceInQuestionOrderAndSeparatorsAreRefused) {
    for (const char* name : {"a.wav", "plan.png", "clip.mp4"}) {
        touch(root_ / "doc" / name);
    }
    // image001.png is used by the description's <img> and so is stored. unused.png is referred to
    // nowhere and must stay out of the archive.
    touch(root_ / "tmp" / "tw.files" / "image001.png");
    touch(root_ / "tmp" / "tw.files" / "unused.png");
    const std::string doc =
        "[HEADER]T[HEADER][SECTION]1:A:3:0:5*[SECTION]<img src=\"image001.png\">"
        "[QUE]q1 [WAVE]a.wav[WAVE][PLAN]plan.png[PLAN][CLIP]clip.mp4[CLIP][DETAIL]SX:1:1[DETAIL][QUE]"
        "[QUE]q2 [WAVE]a.wav[WAVE][DETAIL]P 1 2 3 4:1:1[DETAIL][QUE]"
        "[QUE]q3 [DETAIL]Sa|b:1:1[DETAIL][QUE]";
    // Question 2 is type P without a [PLAN], and question 3's answer holds "|", which separates
    // index fields. Both faults are logged on their own question.
    EXPECT_FALSE(CONTRTEST("", doc));
    EXPECT_NE(log().find("    Вопрос N 2\r\n Ошибка!  Тип P -  Отсутствует PLAN\r\n    Вопрос N 3\r\n Ошибка!  "
                         "Недопустимый символ \"|\" в ответе"_w),
              std::string::npos)
        << core::toUtf8(log());

    const std::string good =
        "[HEADER]T[HEADER][SECTION]1:A:2:0:5*[SECTION]<img src=\"image001.png\">"
        "[QUE]q1 [WAVE]a.wav[WAVE][PLAN]plan.png[PLAN][CLIP]clip.mp4[CLIP][DETAIL]SX:1:1[DETAIL][QUE]"
        "[QUE]q2 [WAVE]a.wav[WAVE][DETAIL]SY:1:1[DETAIL][QUE]";
    ASSERT_TRUE(CONTRTEST("", good)) << core::toUtf8(log());
    // Media are stored once each, in the order questions first use them; a.wav appears only once
    // although two questions name it. The pictures the content refers to come next, and testd and
    // testc come last.
    EXPECT_EQ(kv::formats::LISTFILEARH(core::state().CFILEZIP),
              (std::vector<std::string>{"a.wav", "plan.png", "clip.mp4", "image001.png", "testd", "testc"}));
    // The second question names no plan or clip, so those fields are a single blank.
    EXPECT_EQ(entry("testd", "%DATA", "%RND0"), "1|1|1|1 |S|X|a.wav |plan.png |clip.mp4 |\r\n2|1|2|1 |S|Y|a.wav | | |");
}

// Folders hold any characters; names stored in the test are Windows-1251, and one the code page lacks (it comes
// out of the document as a character reference) is refused on its question.
TEST_F(Validation, MediaNamesAreWindows1251InFoldersOfAnyName) {
    auto& g = core::state();
    // Folder names with non-ASCII letters and blanks must work for both the project folder and the
    // application folder.
    const fs::path folder = root_ / "doc café Тест";
    fs::create_directories(folder);
    fs::create_directories(root_ / "app é");
    g.projectFolder = folder.string() + "/";
    g.PATHAPP = (root_ / "app é").string();
    g.CFILEZIP = g.PATHAPP + "/merge";
    touch(folder / "Звук 1.wav");
    touch(folder / "café.wav");

    const std::string bad = "[HEADER]T[HEADER][SECTION]1:A:1:0:5*[SECTION]"
                            "[QUE]q1 [WAVE]caf&#233;.wav[WAVE][DETAIL]SX:1:1[DETAIL][QUE]";
    // The name arrives as a character reference and is refused on its question as written, even
    // though café.wav exists on disk.
    EXPECT_FALSE(CONTRTEST("", bad));
    EXPECT_NE(log().find("    Вопрос N 1\r\n Ошибка!  Имя файла содержит символ, которого нет в кодировке "
                         "Windows-1251: caf&#233;.wav"_w),
              std::string::npos)
        << core::toUtf8(log());

    const std::string good = "[HEADER]T[HEADER][SECTION]1:A:1:0:5*[SECTION]"
                             "[QUE]q1 [WAVE]Звук 1.wav[WAVE][DETAIL]SX:1:1[DETAIL][QUE]"_w;
    ASSERT_TRUE(CONTRTEST("", good)) << core::toUtf8(log());
    // The member name is the Windows-1251 form of the file name, and the file's bytes are stored
    // unchanged.
    EXPECT_EQ(kv::formats::LISTFILEARH(g.CFILEZIP), (std::vector<std::string>{"Звук 1.wav"_w, "testd", "testc"}));
    EXPECT_EQ(kv::formats::STRFROMARH(g.CFILEZIP, "Звук 1.wav"_w), "data");
}

TEST_F(Validation, EmptyAnswersAndEntryTableSeparatorsInNamesAreLoggedOnTheQuestion) {
    for (const char* name : {"signal.wav", "a#b.wav", "p^q.png"}) {
        touch(root_ / "doc" / name);
    }
    const std::string doc = "[HEADER]T[HEADER][SECTION]1:A:4:0:5*[SECTION]"
                            "[QUE]q1 [WAVE]signal.wav[WAVE][DETAIL]R, 0:1:1[DETAIL][QUE]" // no digit 1 to 9
                            "[QUE]q2 [DETAIL]I\t:1:1[DETAIL][QUE]"                        // empty after trimming
                            "[QUE]q3 [WAVE]a#b.wav[WAVE][DETAIL]SX:1:1[DETAIL][QUE]"
                            "[QUE]q4 [PLAN]p^q.png[PLAN][DETAIL]SX:1:1[DETAIL][QUE]";
    EXPECT_FALSE(CONTRTEST("", doc));
    EXPECT_FALSE(fs::exists(core::state().CFILEZIP));
    // These faults belong to questions, so they go to the log only and no dialog is shown.
    EXPECT_TRUE(dialogs_.messages.empty()); // no archive failure: the log says what is wrong
    const std::string expected = "    Вопрос N 1\r\n Ошибка!  Тип R - Не соответствует ответу\r\n"
                                 "    Вопрос N 2\r\n Ошибка!  Тип I - Не соответствует ответу\r\n"
                                 "    Вопрос N 3\r\n Ошибка!  Недопустимый символ \"#\" в имени файла a#b.wav\r\n"
                                 "    Вопрос N 4\r\n Ошибка!  Недопустимый символ \"^\" в имени файла p^q.png\r\n"
                                 "--------------------------------------------------"_w;
    const std::string text = log();
    ASSERT_NE(text.find("    Вопрос N 1"_w), std::string::npos) << core::toUtf8(text);
    EXPECT_EQ(core::toUtf8(text.substr(text.find("    Вопрос N 1"_w))), core::toUtf8(expected));
}

TEST(IndexLine, EveryFieldIsWrittenNonEmptyOrTheLineIsRefused) {
    // The fields are question number, section, place, points with their decimals ({2.5, 2} is
    // written 2.50), type, answer and the three media names. An empty media name is written as a
    // single blank.
    IndexLine line{1, {1, 0}, 1, {2.5, 2}, 'R', "312", "signal.wav", "", ""};
    EXPECT_EQ(indexLine(line), "1|1|1|2.50 |R|312|signal.wav | | |");
    // The option-choice type is written as a blank, as in the archive index.
    line.type = kOptionChoice;
    line.answer = "011";
    EXPECT_EQ(indexLine(line), "1|1|1|2.50 | |011|signal.wav | | |");
    // An empty answer would leave an empty field, so no line is made.
    line.answer.clear();
    EXPECT_EQ(indexLine(line), std::nullopt);
}

TEST_F(Validation, DocumentLevelErrorsAreShownAndWriteNoLog) {
    const struct {
        std::string doc;
        std::string_view message;
    } cases[] = {
        {"[SECTION]1:A:0:0:5*[SECTION]", "Ошибка секции [HEADER]"_w},
        {"[HEADER]T[HEADER][SECTION]1:A:0:0:5[SECTION]", "Отсутствует разделитель \"*\" в секции [SECTION]"_w},
        {"[HEADER]T[HEADER][RESULT]MARK:5=a[RESULT][SECTION]1:A:0:0:5*[SECTION]",
         "Тип расчет оценки секция [RESULT] - \"BALL\" либо \"PROC\""_w},
        {"[HEADER]T[HEADER][SECTION]1:A:1:0:5*[SECTION][QUE]x[DETAIL]SA:1:1[DETAIL][QUE][QUE]",
         "Несовпадение количества открывающих и закрывающих - [QUE]"_w},
    };
    // Each document-level fault is shown in exactly one dialog, and CONTRTEST stops before a log
    // file is created.
    for (const auto& c : cases) {
        dialogs_.messages.clear();
        EXPECT_FALSE(CONTRTEST("", c.doc));
        ASSERT_EQ(dialogs_.messages.size(), 1u) << c.doc;
        EXPECT_EQ(dialogs_.messages[0], c.message) << c.doc;
        EXPECT_EQ(log(), "<none>");
    }
    // No questions at all is a valid test when every section declares none.
    EXPECT_TRUE(CONTRTEST("", "[HEADER]T[HEADER][SECTION]1:A:0:0:5*[SECTION]"));
    // With no questions the testd member is still stored and holds an empty string.
    EXPECT_EQ(entry("testd", "%DATA", "%RND0"), "");
}

TEST_F(Validation, AnArchiveThatCannotBeWrittenIsReported) {
    // This folder is never created, so writing the archive fails and one dialog starting with the
    // archive failure text is shown.
    core::state().CFILEZIP = (root_ / "missing-folder" / "merge").string();
    EXPECT_FALSE(CONTRTEST("", "[HEADER]T[HEADER][SECTION]1:A:0:0:5*[SECTION]"));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(core::startsWith(dialogs_.messages[0], "Не удалось записать архив теста:"_w));
}

TEST_F(Validation, MaskingThatCannotBeReversedRefusesToBuild) {
    // Every bzip2 stream starts with "BZh9": used as a marker, the masking cannot come back exactly.
    EXPECT_FALSE(packPayload("some text", "BZh9", "%RND0"));
    // One dialog reports the refusal.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // The input holds a NUL and a 0x1A byte, and neither appears in the packed output.
    const auto ok = packPayload(std::string("a\x1A\0b", 4), "%DATA", "%RND0");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->find('\0'), std::string::npos);
    EXPECT_EQ(ok->find('\x1A'), std::string::npos);
}

} // namespace
