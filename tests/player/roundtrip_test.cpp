// Round trips: documents checked and packed by the authoring side, embedded in a program and loaded back by
// the player; every question record must say what the document says.

#include "fixture.h"

#include "authoring/builder.h"
#include "authoring/validation.h"
#include "authoring/wordhtml.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "player/loader.h"
#include "player/mediastore.h"
#include "player/pagehtml.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kv::player {
namespace {

using playertest::slurp;
using playertest::TempDir;

struct Expected {
    int num, sect, numsect, ball;
    std::string type, key, wave, plan;
    std::string text; // a piece of the question's HTML
};

class RoundTrip : public ::testing::Test {
public:
    // Each test starts from the one shared state object with its folders moved into this test's
    // temporary directory, so nothing is read from or written to the real application or document
    // folders.
    void SetUp() override {
        auto& g = core::state();
        g.PATHAPP = tmp.sub("app");
        // The sub folder comes back with a trailing separator, which projectFolder relies on when
        // "test.docx" is appended. PATHAPP drops it because it is joined as PATHAPP + "/merge" and
        // PATHAPP + "/testlog.txt".
        g.PATHAPP.pop_back();
        g.PATHTMP = tmp.sub("authoring");
        g.projectFolder = tmp.sub("doc");
        // play() embeds whatever archive sits at CFILEZIP, so the authoring step and the player
        // meet at this one path.
        g.CFILEZIP = g.PATHAPP + "/merge";
        g.CFILETEST = g.projectFolder + "test.docx";
        // PARTEST is cleared because the state is shared, and one test sets "H" to switch settings
        // on.
        g.PARTEST.clear();
        setHtmlFragments();
    }
    // Clearing the loaded test keeps records, texts and media of one test out of the next.
    void TearDown() override { clearLoadedTest(); }

    // Embeds the working archive and the default settings in a stand-in program and loads it as the player.
    LoadResult play() {
        auto& g = core::state();
        const std::string program = tmp.file("Algebra");
        playertest::spit(program, "stand-in program image");
        // Both resource writers return 0 on success. The archive goes in as TEST/IMG and the
        // serialized default settings table as TPTL/SETT.
        EXPECT_EQ(formats::FILETORES(program, "TEST", "IMG", g.CFILEZIP), 0);
        EXPECT_EQ(formats::STRINGTORES(program, "TPTL", "SETT", formats::serializeDbf(formats::defaultSettingsTable())),
                  0);
        // PATHTMP is switched before READTEST so the player unpacks into a folder of its own,
        // apart from the authoring scratch. The later checks of sh.html and of extracted media
        // read from this folder.
        g.PATHTMP = tmp.sub("player");
        return READTEST(program);
    }

    // Checks that the records appear in file order, one per Expected entry; entry i is compared
    // with record i.
    void expectQuestions(const std::vector<Expected>& expected) {
        const auto& g = core::state();
        // This is an ASSERT so that record(i) below is never asked for past the last record.
        ASSERT_EQ(g.TEST.recordCount(), expected.size());
        EXPECT_EQ(g.KOLQUEALL, static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Expected& e = expected[i];
            const core::Question& q = g.TEST.record(i);
            // std::tie compares the four numbers as one tuple. The message names the question
            // 1-based, to match Q_NUM.
            EXPECT_EQ(std::tie(q.Q_NUM, q.Q_SECT, q.Q_NUMSECT, q.Q_BALL), std::tie(e.num, e.sect, e.numsect, e.ball))
                << "question " << i + 1;
            EXPECT_EQ(std::tie(q.A_TYPE, q.A_TRUE, q.F_WAVE, q.F_PLAN), std::tie(e.type, e.key, e.wave, e.plan))
                << "question " << i + 1;
            const std::string html = questionHtml(g.TEXTTEST, q.Q_NUM);
            EXPECT_NE(html.find(e.text), std::string::npos) << "question " << i + 1 << ": " << html;
            // The [DETAIL] markup has to be stripped from every stored question text; only the
            // question's own HTML may stay.
            EXPECT_EQ(html.find("[DETAIL]"), std::string::npos);
        }
    }

    TempDir tmp;
    core::CollectingDialogs dialogs;
    // scope is declared after dialogs. It is therefore built after the collector and destroyed
    // before it, and messages are collected for the whole test.
    core::DialogsScope scope{dialogs};
};

TEST_F(RoundTrip, CheckedDocumentLoadsBack) {
    auto& g = core::state();
    // The [PLAN] and [WAVE] tags of question 3 name these files, so they are placed beside the
    // document.
    playertest::spit(g.projectFolder + "testdrive.jpg", "\xFF\xD8\xFF jpeg");
    playertest::spit(g.projectFolder + "bell.wav", "RIFF wave");
    // Each DETAIL reads as type letter and key, then points, then section. "SO'Neil:2.5:1" comes
    // back as type S, key O'Neil and ball 3 in section 1. "N 1:3:2" becomes type N, key "1", the
    // first question of section 2. "011" has no letter and gets the type " ".
    const std::string doc = "<p>[HEADER]Алгебра[HEADER]</p>\r\n<p>[DESCR]<b>Описание</b> теста[DESCR]</p>\r\n"
                            "<p>[SECTION]1:Основы:3:2:10*2:Дроби:1:1:5*[SECTION]</p>\r\n"
                            "<p>[RESULT]BALL:90=Отлично:70=Хорошо:0=Плохо[RESULT]</p>\r\n"
                            "<p>[QUE]Кто открыл закон?</p><p>[DETAIL]SO'Neil:2.5:1[DETAIL][QUE]</p>\r\n"
                            "<p>[QUE]Выберите простые числа[DETAIL]011:2:1[DETAIL][QUE]</p>\r\n"
                            "<p>[QUE]Где на плане дверь?[PLAN]testdrive.jpg[PLAN][WAVE]bell.wav[WAVE]"
                            "[DETAIL]P10 10 50 50:1:1[DETAIL][QUE]</p>\r\n"
                            "<p>[QUE]Сколько будет 3/4 + 1/4?[DETAIL]N 1:3:2[DETAIL][QUE]</p>\r\n"_w;
    const std::string style = "<style>\r\np.MsoNormal{margin:0}\r\n</style></head>\r\n";
    // If the check fails, the validation log written under PATHAPP is printed to show why.
    ASSERT_TRUE(authoring::CONTRTEST(style, doc))
        << core::toUtf8(core::readFile(g.PATHAPP + "/testlog.txt").value_or(""));

    const LoadResult r = play();
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    EXPECT_EQ(g.NAMETEST, "Алгебра"_w);
    // The SECTION text is stored as written, without its tag markers.
    EXPECT_EQ(g.CSECTION, "1:Основы:3:2:10*2:Дроби:1:1:5*"_w);
    expectQuestions({
        {1, 1, 1, 3, "S", "O'Neil", "", "", std::string("Кто открыл закон?"_w)},
        {2, 1, 2, 2, " ", "011", "", "", std::string("Выберите простые числа"_w)},
        {3, 1, 3, 1, "P", "10 10 50 50", "bell.wav", "testdrive.jpg", std::string("Где на плане дверь?"_w)},
        {4, 2, 1, 3, "N", "1", "", "", std::string("Сколько будет 3/4 + 1/4?"_w)},
    });
    // The first RESULT field, BALL here, is kept as the grading rule. Each "threshold=grade" pair
    // follows in document order.
    EXPECT_EQ(g.CPROCBALL, "BALL");
    EXPECT_EQ(g.ARESULT,
              (std::vector<std::pair<double, std::string>>{
                  {90, std::string("Отлично"_w)}, {70, std::string("Хорошо"_w)}, {0, std::string("Плохо"_w)}}));
    // bell.wav is listed before testdrive.jpg, although the plan is named first in the document.
    EXPECT_EQ(r.media, (std::vector<std::string>{"bell.wav", "testdrive.jpg"}));
    EXPECT_TRUE(extractMedia("testdrive.jpg")); // as the plan window opens it
    // The extracted plan must match the bytes placed beside the document exactly.
    EXPECT_EQ(slurp(g.PATHTMP + "testdrive.jpg"), "\xFF\xD8\xFF jpeg");
    // The start page is built from the head, the document's style, the body and the DESCR content
    // without its markers, then the end.
    EXPECT_EQ(slurp(g.PATHTMP + "sh.html"), std::string(kHtmlHead) + style + std::string(kHtmlBody) +
                                                "<b>Описание</b> теста"_w + std::string(kHtmlEnd));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RoundTrip, ProgramMadeByTheBuilderLoadsBackWithItsSettings) {
    auto& g = core::state();
    const std::string doc = "[HEADER]Algebra[HEADER][DESCR]d[DESCR][SECTION]1:A:2:2:5*[SECTION]"
                            "[QUE]q1[DETAIL]SO'Neil:1:1[DETAIL][QUE][QUE]q2[DETAIL]N 5=7:2:1[DETAIL][QUE]";
    // With an empty style block the document is checked and packed to CFILEZIP just as in the
    // first test.
    ASSERT_TRUE(authoring::CONTRTEST("<style></style></head>\r\n", doc));
    g.PATHRESULT = tmp.sub("READYTEST");
    // CREATEEXE builds its output from the file at programFile, so a file must exist there.
    g.programFile = tmp.file("kvarton");
    playertest::spit(g.programFile, "stand-in program image");
    authoring::BuildOptions options;
    // These four settings are written into the built program. The test reads them back to show the
    // player takes the embedded table rather than defaults.
    options.fillSettings = [](core::DbTable& sett, bool) {
        sett.setN(0, "CMD_", 2);
        sett.setL(0, "Q_HINT", false);
        sett.setN(0, "STYLE_", 4);
        sett.setC(0, "TITLE_", "Контрольная работа"_w);
    };
    ASSERT_TRUE(authoring::CREATEEXE("Algebra", options));
    // The builder names its output after the test with "_1" and the platform's executable suffix,
    // inside PATHRESULT.
    const std::string program = g.PATHRESULT + "Algebra_1" + std::string(core::exeSuffix());

    // SETT is emptied so every setting checked below can only have come from the loaded program.
    g.SETT = core::DbTable();
    g.PATHTMP = tmp.sub("player");
    g.PARTEST = "H";
    const LoadResult r = READTEST(program);
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    // "N 5=7:2:1" gives type N, the range key "5=7" and ball 2.
    expectQuestions({{1, 1, 1, 1, "S", "O'Neil", "", "", "q1"}, {2, 1, 2, 2, "N", "5=7", "", "", "q2"}});
    EXPECT_EQ(g.SETT.I("STYLE_"), 4);
    EXPECT_EQ(g.SETT.C("TITLE_"), "Контрольная работа"_w);
    EXPECT_TRUE(g.SETT.L("Q_HINT")); // switched on by the command line, which CMD_ 2 allows
    // STYLE_ 4 selects the fourth colour set, which is index 3 of the zero-based ACOLORSTEST.
    EXPECT_EQ(g.ACLR, g.ACOLORSTEST[3]);
    // With no media in the document, only the container and the start page are unpacked.
    EXPECT_EQ(playertest::folderListing(g.PATHTMP), (std::vector<std::string>{"Kvarton.pkd", "sh.html"}));
}

// The whole road from a word-processor document: LibreOffice converts it, validation packs it.
class DocumentRoundTrip : public RoundTrip {
public:
    // Converts, checks and plays the document `name` of the source folder `from` (copied with its media files).
    LoadResult buildAndPlay(const std::string& name, const std::string& from = "tests/fixtures") {
        auto& g = core::state();
        // The fixtures are read from the source tree and copied into projectFolder, where the
        // document's relative media names resolve.
        const std::filesystem::path source = std::filesystem::path(KV_SOURCE_DIR) / from;
        for (const auto& e : std::filesystem::directory_iterator(source)) {
            // Files ending in .py in the fixture folder are left out of the copy.
            if (e.path().extension() != ".py") {
                std::filesystem::copy_file(e.path(), g.projectFolder + e.path().filename().string());
            }
        }
        const std::string doc = g.projectFolder + name;
        std::string style;
        const auto text = authoring::WORDHTML(doc, style);
        // The first collected dialog message explains a failed conversion.
        EXPECT_TRUE(text.has_value()) << (dialogs.messages.empty() ? "" : core::toUtf8(dialogs.messages[0]));
        if (!text) {
            // A failed conversion stops here, before validation and play. The caller's ASSERT on
            // r.ok reports it.
            return {};
        }
        // The converted style is kept so tests can check that the start page begins with it.
        style_ = style;
        EXPECT_TRUE(authoring::CONTRTEST(style, *text));
        return play();
    }
    std::string style_;
};

TEST_F(DocumentRoundTrip, WorkedExample) {
    const LoadResult r = buildAndPlay("worked_example.docx");
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    const auto& g = core::state();
    EXPECT_EQ(g.NAMETEST, "Sample test");
    EXPECT_EQ(g.CSECTION, "1:Basics:2:2:10*");
    expectQuestions({
        {1, 1, 1, 2, " ", "011", "", "", "Which of these numbers are prime?"},
        {2, 1, 2, 1, "S", "Paris", "", "", "Name the capital of France."},
    });
    // Question 2's page must carry the element with id "Obv".
    EXPECT_NE(questionHtml(g.TEXTTEST, 2).find("id=\"Obv\""), std::string::npos); // the hint panel
    EXPECT_EQ(g.CPROCBALL, "PROC");
    EXPECT_EQ(g.ARESULT, (std::vector<std::pair<double, std::string>>{{80, "good"}, {50, "fair"}, {0, "poor"}}));
    const std::string page = slurp(g.PATHTMP + "sh.html");
    // An rfind at position 0 that returns 0 checks that the page starts with the head, the style
    // and the body.
    EXPECT_EQ(page.rfind(std::string(kHtmlHead) + style_ + std::string(kHtmlBody), 0), 0u);
    EXPECT_NE(page.find("Answer every question."), std::string::npos);
    EXPECT_TRUE(r.media.empty());
}

TEST_F(DocumentRoundTrip, PicturesAreExtractedBesideTheStartPage) {
    const LoadResult r = buildAndPlay("pictures.docx");
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    const auto& g = core::state();
    expectQuestions({{1, 1, 1, 1, "S", "green", "", "", "Which colour?"}});
    // The name of each of the three media files must exist in PATHTMP after extraction. It must
    // also be referenced from either the start page or a question text.
    ASSERT_EQ(r.media.size(), 3u);
    const std::string page = slurp(g.PATHTMP + "sh.html");
    const std::string all = page + g.TEXTTEST;
    // The start page's pictures are already extracted at load. This extracts the pictures the
    // question pages refer to, so every listed name can be found in PATHTMP.
    extractMediaOf(g.TEXTTEST); // as the question pages are shown
    for (const std::string& name : r.media) {
        EXPECT_TRUE(core::fileExists(g.PATHTMP + name)) << name;
        EXPECT_NE(all.find(name), std::string::npos) << name;
    }
}

TEST_F(DocumentRoundTrip, SampleDocumentWithEveryAnswerType) {
    // This test uses the sample shipped in the examples folder, not the test fixtures.
    const LoadResult r = buildAndPlay("sample.docx", "examples");
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    const auto& g = core::state();
    EXPECT_EQ(g.NAMETEST, "Пример теста Kvarton"_w);
    EXPECT_EQ(g.CSECTION, "1:Математика:5:0:10*2:Естествознание:6:0:10*"_w);
    // Expected texts are written in UTF-8 here and converted to the encoding the records are
    // stored in before comparing.
    auto w = [](std::string_view utf8) { return core::fromUtf8(utf8); };
    expectQuestions({
        {1, 1, 1, 1, " ", "0110", "", "", w("Какие из этих чисел простые?")},
        {2, 1, 2, 1, "N", "51", "", "", w("Сколько будет 17 умножить на 3?")},
        {3, 1, 3, 2, "R", "3241", "", "", w("Расположите числа в порядке возрастания")},
        {4, 1, 4, 2, "Z", "42,56,72=6,7*7,8*8,9", "", "", w("Найдите произведение чисел Z1 и Z2.")},
        {5, 1, 5, 1, "V", w("3=90°,120°,180°,360°"), "", "", w("Чему равна сумма углов треугольника?")},
        {6, 2, 1, 1, "N", "9.7=9.9", "", "", w("Чему равно ускорение свободного падения")},
        {7, 2, 2, 1, "D", "12.04.1961", "", "", w("Когда Юрий Гагарин совершил первый в мире полёт")},
        {8, 2, 3, 2, "I", w("ВБА"), "", "", w("Установите соответствие между учёными")},
        {9, 2, 4, 1, "S", w("Ампер==А"), "", "", w("Как называется единица измерения силы")},
        {10, 2, 5, 2, "P", "220 40 150 100", "", "plan.png", w("На плане школьного участка отметьте стадион")},
        {11, 2, 6, 1, " ", "010", "signal.wav", "", w("Какова его частота?")},
    });
    EXPECT_EQ(g.CPROCBALL, "PROC");
    EXPECT_EQ(g.ARESULT.size(), 3u);
    ASSERT_EQ(r.media.size(), 3u);
    // The plan and the sound come first. The third entry is the description's picture, whose name
    // is not fixed, so it is checked through the start page's src attribute.
    EXPECT_EQ(r.media[0], "plan.png");
    EXPECT_EQ(r.media[1], "signal.wav");
    EXPECT_TRUE(extractMedia("signal.wav"));
    // The extracted sound must match the file beside the document byte for byte.
    EXPECT_EQ(slurp(g.PATHTMP + "signal.wav"), slurp(g.projectFolder + "signal.wav"));
    // The description's picture is beside the start page that shows it.
    EXPECT_NE(slurp(g.PATHTMP + "sh.html").find("src=\"" + r.media[2] + "\""), std::string::npos);
}

} // namespace
} // namespace kv::player
