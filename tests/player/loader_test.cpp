// Loading a test program: the pieces of the payload, whole round trips through a stand-in program and the
// orderly failures.

#include "fixture.h"

#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "player/loader.h"
#include "player/mediastore.h"
#include "player/pagehtml.h"
#include "player/start.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::player {
namespace {

using playertest::Fixture;
using playertest::folderListing;
using playertest::slurp;
using playertest::TempDir;

// Each comment holds the test name, a ":", a marker string, "!!" and then the section list. The
// cases show how the name is cut at the first ":" or "!", whichever comes first. The sections run
// from the first "!" to the next "!". So "Wow! test" yields the name "Wow" and everything up to
// "!!" as its sections, and a "!" inside a section name ("Hi!") ends the list there.
TEST(ArchiveCommentTest, NameAndSectionsAreCutAtTheirSeparators) {
    struct Case {
        std::string comment, name, sections;
    } cases[] = {
        {"Sample test:Kvarton-QZ=3.5=pk10~htmdb!!1:Basics:2:2:10*", "Sample test", "1:Basics:2:2:10*"},
        {"Algebra: chapter 1:Kvarton-QZ=3.5=pk10~htmdb!!1:A:1:1:5*", "Algebra", "1:A:1:1:5*"},
        {"Wow! test:Kvarton-QZ=3.5=pk10~htmdb!!1:A:1:1:5*", "Wow", " test:Kvarton-QZ=3.5=pk10~htmdb"},
        {"T:Kvarton-QZ=3.5=pk10~htmdb!!1:Hi!:1:1:5*2:B:1:1:5*", "T", "1:Hi"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // An empty comment gives an empty name and empty sections rather than a failure.
        const ArchiveComment parsed = parseArchiveComment(c.comment);
        EXPECT_EQ(parsed.NAMETEST, c.name) << c.comment;
        EXPECT_EQ(parsed.CSECTION, c.sections) << c.comment;
    }
}

// Lines are cut only at CRLF, and quotes never group text across lines. Empty lines are kept, so a
// trailing CRLF gives a final empty line and an empty index gives no lines at all.
TEST(QuestionLinesTest, EveryCrLfEndsALine) {
    struct Case {
        std::string index;
        std::vector<std::string> lines;
    } cases[] = {
        {"1|a|\r\n2|b|", {"1|a|", "2|b|"}},
        // A matched apostrophe inside one line changes nothing.
        {"1|1|1|1 |S|it's Bob's| | | |\r\n2|x|", {"1|1|1|1 |S|it's Bob's| | | |", "2|x|"}},
        // An unmatched apostrophe or double quote does not swallow the lines after it, nor do two apostrophes
        // in different lines join them.
        {"1|S|it's| | | |\r\n2|x|\r\n3|y|", {"1|S|it's| | | |", "2|x|", "3|y|"}},
        {"1|S|say \"hi| | | |\r\n2|x|", {"1|S|say \"hi| | | |", "2|x|"}},
        {"1|S|O'Neil|\r\n2|S|d'Artagnan|", {"1|S|O'Neil|", "2|S|d'Artagnan|"}},
        {"1|a|\r\n\r\n2|b|", {"1|a|", "", "2|b|"}},
        {"1|a|\r\n", {"1|a|", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitQuestionLines(c.index), c.lines) << c.index;
    }
}

TEST(QuestionLineTest, FieldsFillTheRecord) {
    // Fields are separated by "|" in the order number, section, number within section, points,
    // answer type, key, sound, plan, clip. Trailing blanks of the points and file fields are
    // dropped, so "snd.wav " becomes "snd.wav".
    const core::Question q = parseQuestionLine("12|3|4|2 |S|Paris|snd.wav |plan.png |clip.mp4 |").value();
    EXPECT_EQ(q.Q_NUM, 12);
    EXPECT_EQ(q.Q_SECT, 3);
    EXPECT_EQ(q.Q_NUMSECT, 4);
    EXPECT_EQ(q.Q_BALL, 2);
    EXPECT_EQ(q.A_TYPE, "S");
    EXPECT_EQ(q.A_TRUE, "Paris");
    EXPECT_EQ(q.F_WAVE, "snd.wav");
    EXPECT_EQ(q.F_PLAN, "plan.png");
    EXPECT_EQ(q.F_CLIP, "");
    EXPECT_EQ(q.TYPE_OTVET, 0);

    // A blank answer type stays a single blank rather than being trimmed away, while a file field
    // that is only a blank becomes empty.
    const core::Question choice = parseQuestionLine("1|1|1|2 | |011| | | |").value();
    EXPECT_EQ(choice.A_TYPE, " ");
    EXPECT_EQ(choice.A_TRUE, "011");
    EXPECT_EQ(choice.F_WAVE, "");
    EXPECT_EQ(choice.F_PLAN, "");
}

TEST(QuestionLineTest, PointsAreRoundedHalfAwayFromZero) {
    // Points are read as a decimal and rounded half away from zero: "2.50" gives 3, "2.49" gives 2
    // and "0.5" gives 1. A points field that is not a number gives 0 rather than refusing the
    // line.
    const std::pair<std::string, int> cases[] = {{"2.50 ", 3}, {"2.49 ", 2}, {"1.5 ", 2},
                                                 {"0.5 ", 1},  {"7 ", 7},    {"x ", 0}};
    for (const auto& [points, expected] : cases) {
        EXPECT_EQ(parseQuestionLine("1|1|1|" + points + "|S|a| | | |").value().Q_BALL, expected) << points;
    }
}

// Each number must fit its table field (Q_NUM 4, Q_SECT 2, Q_NUMSECT 4, Q_BALL 3 places, a minus sign taking
// one); anything larger marks a damaged index instead of overflowing an integer.
TEST(QuestionLineTest, NumbersOutsideTheirFieldsAreRefused) {
    // The first two cases are the largest and smallest values that fit, "-999" using all four
    // places of Q_NUM with its sign. The points field is checked after rounding, so "999.5"
    // becomes 1000 and no longer fits three places. "-100" needs four places, and a 400-digit
    // value or "1e300" is refused instead of overflowing.
    const std::pair<std::string, bool> cases[] = {
        {"9999|99|9999|999 ", true},
        {"-999|-9|-999|-99 ", true},
        {"1|1|1|999.5 ", false}, // rounds to 1000
        {"99999999999|1e300|1|1 ", false},
        {"10000|1|1|1 ", false},
        {"1|100|1|1 ", false},
        {"1|1|10000|1 ", false},
        {"1|1|1|1000 ", false},
        {"-1000|1|1|1 ", false},
        {"1|1|1|-100 ", false},
        {"1|1|1|" + std::string(400, '9') + " ", false},
    };
    for (const auto& [numbers, fits] : cases) {
        EXPECT_EQ(parseQuestionLine(numbers + "|S|a| | | |").has_value(), fits) << numbers;
    }
}

// The first ":"-separated item is the basis, here "BALL". Each later item is a threshold and a
// grade name joined by "=", kept in the order written.
TEST(GradesTest, GradeListGivesBasisAndThresholds) {
    const Grades g = parseGrades("BALL:90=Отлично:70=Хорошо:0=Плохо"_w);
    EXPECT_EQ(g.CPROCBALL, "BALL");
    ASSERT_EQ(g.ARESULT.size(), 3u);
    EXPECT_EQ(g.ARESULT[0], std::make_pair(90.0, std::string("Отлично"_w)));
    EXPECT_EQ(g.ARESULT[1], std::make_pair(70.0, std::string("Хорошо"_w)));
    EXPECT_EQ(g.ARESULT[2], std::make_pair(0.0, std::string("Плохо"_w)));

    // An empty grade list gives an empty basis and no grades.
    const Grades none = parseGrades("");
    EXPECT_EQ(none.CPROCBALL, "");
    EXPECT_TRUE(none.ARESULT.empty());

    // A quoted ":" stays inside its grade.
    const Grades quoted = parseGrades("PROC:50=\"a:b\"");
    EXPECT_EQ(quoted.CPROCBALL, "PROC");
    ASSERT_EQ(quoted.ARESULT.size(), 1u);
    EXPECT_EQ(quoted.ARESULT[0].second, "\"a:b\"");
}

TEST(ContentTest, ContentIsCutIntoItsPieces) {
    const std::string content = playertest::makeContent("<style>p{}</style></head>\r\n", "<p>Hello&nbsp;all</p>",
                                                        {"<p>Q one</p>", "<p>Q two</p>"}, "BALL:5=<b>Good</b>:0=Bad");
    // makeContent assembles a content entry from a style block, a description, the question pages
    // and a grade list, and splitContent recovers each piece.
    const Content c = splitContent(content);
    EXPECT_EQ(c.styleBlock, "<style>p{}</style></head>\r\n");
    EXPECT_EQ(c.description, "<p>Hello&nbsp;all</p>");
    // Tags in the grade list are stripped on the way out, so "<b>Good</b>" comes back as "Good".
    EXPECT_EQ(c.gradeList, "BALL:5=Good:0=Bad");
    EXPECT_EQ(c.TEXTTEST.substr(0, 6), "ESCR] ");
    // questionHtml counts questions from 1, and a number past the last question gives an empty
    // page.
    EXPECT_EQ(questionHtml(c.TEXTTEST, 1), "<p>Q one</p>");
    EXPECT_EQ(questionHtml(c.TEXTTEST, 2), "<p>Q two</p>");
    EXPECT_EQ(questionHtml(c.TEXTTEST, 3), "");
}

// A scratch folder and the global state of a freshly started player.
class LoaderTest : public ::testing::Test {
public:
    // Every loader test starts from the same global state. PATHTMP is a scratch folder inside the
    // temporary directory, PARTEST is empty so no command-line overrides apply, and FILESTART
    // matches the program name that loadProgram and the start-up test use.
    void SetUp() override {
        auto& g = core::state();
        g.PATHTMP = tmp.sub("scratch");
        g.PATHAPP = tmp.path().string();
        g.PARTEST.clear();
        g.FILESTART = "Algebra";
        setHtmlFragments();
    }
    // The loaded test lives in global state, so it is cleared here to keep one test's tables from
    // reaching the next.
    void TearDown() override { clearLoadedTest(); }

    // A two-question test with a sound, a plan, a picture and a media name that begins with "testd".
    static Fixture sample() {
        // The comment names two sections. Question 2 carries 2.50 points, which loads as 3, and a
        // key with an apostrophe. Questions 2 and 3 share one sound file. The media name
        // "testdrive.jpg" is used below to show that a prefix such as "testd" finds nothing.
        Fixture f;
        f.comment = "Sample test:Kvarton-QZ=3.5=pk10~htmdb!!1:Basics:2:2:10*2:Более:1:1:5*"_w;
        f.index = "1|1|1|2 | |011| | | |\r\n"
                  "2|1|2|2.50 |S|it's|snd.wav |plan.png | |\r\n"
                  "3|2|1|1 |S|Bob's|snd.wav | | |";
        f.content = playertest::makeContent(
            "<style>\r\np.MsoNormal{margin:0}\r\n</style></head>\r\n", "<p>Описание <img src=\"pic.gif\"></p>"_w,
            {"<p>Сколько?</p>"_w, "<p>Столица</p>"_w, "<p><img src=\"testdrive.jpg\"></p>"},
            "BALL:90=Отлично:70=Хорошо:0=Плохо"_w);
        f.media = {{"snd.wav", "RIFF....WAVE"},
                   {"plan.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
                   {"pic.gif", "GIF89a"},
                   {"testdrive.jpg", "\xFF\xD8\xFF"}};
        return f;
    }

    // The program file is always named "Algebra" to match FILESTART. When rawSettings is given, it
    // is written as the settings resource in place of the fixture's table, which lets a test
    // supply an unreadable one.
    LoadResult loadProgram(const Fixture& f, const std::optional<std::string>& rawSettings = std::nullopt) {
        const std::string program = tmp.file("Algebra");
        playertest::buildProgram(f, program, tmp.sub("work"), rawSettings);
        return READTEST(program);
    }

    TempDir tmp;
};

TEST_F(LoaderTest, ProgramLoadsIntoTheGlobalState) {
    const Fixture f = sample();
    const LoadResult r = loadProgram(f);
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    const auto& g = core::state();

    EXPECT_EQ(g.NAMETEST, "Sample test");
    EXPECT_EQ(g.CSECTION, "1:Basics:2:2:10*2:Более:1:1:5*"_w);
    EXPECT_EQ(g.KOLQUEALL, 3);
    ASSERT_EQ(g.TEST.recordCount(), 3u);
    const core::Question& q1 = g.TEST.record(0);
    // std::tie against a tuple compares all four numbers at once and reports the whole group on
    // mismatch.
    EXPECT_EQ(std::tie(q1.Q_NUM, q1.Q_SECT, q1.Q_NUMSECT, q1.Q_BALL), std::make_tuple(1, 1, 1, 2));
    EXPECT_EQ(q1.A_TYPE, " ");
    EXPECT_EQ(q1.A_TRUE, "011");
    const core::Question& q2 = g.TEST.record(1);
    EXPECT_EQ(std::tie(q2.Q_NUM, q2.Q_SECT, q2.Q_NUMSECT, q2.Q_BALL), std::make_tuple(2, 1, 2, 3));
    EXPECT_EQ(q2.A_TRUE, "it's");
    EXPECT_EQ(q2.F_WAVE, "snd.wav");
    EXPECT_EQ(q2.F_PLAN, "plan.png");
    const core::Question& q3 = g.TEST.record(2);
    EXPECT_EQ(std::tie(q3.Q_NUM, q3.Q_SECT, q3.Q_NUMSECT), std::make_tuple(3, 2, 1));
    EXPECT_EQ(q3.A_TRUE, "Bob's");
    EXPECT_EQ(q3.F_WAVE, "snd.wav");

    EXPECT_EQ(g.CPROCBALL, "BALL");
    EXPECT_EQ(g.ARESULT.size(), 3u);
    // The page head is assembled from kHtmlHead, the test's own style block and kHtmlBody, in that
    // order.
    EXPECT_EQ(g.CZAGHTML, std::string(kHtmlHead) + "<style>\r\np.MsoNormal{margin:0}\r\n</style></head>\r\n" +
                              std::string(kHtmlBody));
    EXPECT_EQ(questionHtml(g.TEXTTEST, 2), "<p>Столица</p>"_w);

    // The settings are open and the extracted table is gone. The media stay in the archive, kept in the
    // scratch folder, but for the start page's picture; each is written when first used.
    EXPECT_EQ(g.SETT.recordCount(), 1u);
    EXPECT_EQ(g.SETT.I("Q_SEL"), 2);
    // r.media lists every media entry of the archive, whether or not it has been written yet.
    EXPECT_EQ(r.media, (std::vector<std::string>{"snd.wav", "plan.png", "pic.gif", "testdrive.jpg"}));
    // After loading, the scratch folder holds only the archive copy Kvarton.pkd, the start page
    // sh.html and the one picture that page refers to.
    EXPECT_EQ(folderListing(g.PATHTMP), (std::vector<std::string>{"Kvarton.pkd", "pic.gif", "sh.html"}));
    EXPECT_EQ(slurp(g.PATHTMP + "pic.gif"), f.media[2].second);
    // The start page is the assembled head followed by the description and the closing tags.
    EXPECT_EQ(slurp(g.PATHTMP + "sh.html"), g.CZAGHTML + "<p>Описание <img src=\"pic.gif\"></p>"_w + "</body></html>");

    // extractMedia writes a named entry into the scratch folder on demand and reports whether the
    // archive had it.
    EXPECT_TRUE(extractMedia("plan.png"));
    EXPECT_EQ(slurp(g.PATHTMP + "plan.png"), f.media[1].second);
    // extractMediaOf scans a page's HTML and writes every media file it refers to.
    extractMediaOf(questionHtml(g.TEXTTEST, 3));
    EXPECT_EQ(slurp(g.PATHTMP + "testdrive.jpg"), f.media[3].second);
    // mediaContent returns the bytes straight from the archive, so no file appears in the scratch
    // folder.
    EXPECT_EQ(mediaContent("snd.wav"), f.media[0].second); // read without writing
    EXPECT_FALSE(core::fileExists(g.PATHTMP + "snd.wav"));
    // Names must match a whole entry: "testd" is only the start of "testdrive.jpg", and
    // "nothing.gif" is not in the archive.
    EXPECT_FALSE(extractMedia("testd"));
    EXPECT_FALSE(extractMedia("nothing.gif"));
}

// A page's references as the browser reads them: quoted or not, in url(...), with "%xx" escapes and "&amp;",
// UTF-8 escapes of a Cyrillic name, and a name with blanks. Words of the text that happen to name no media file write
// nothing.
TEST_F(LoaderTest, PagesWriteTheMediaTheyReferTo) {
    // These media replace the sample's, so the question pages of the sample refer to none of them
    // and only the page below writes anything.
    Fixture f = sample();
    f.media = {{"a.gif", "A"},   {"b c.png", "B"},    {"d&e.jpg", "D"},
               {"fon.gif", "F"}, {"unused.gif", "U"}, {"раз.png"_w, "R"}};
    const LoadResult r = loadProgram(f);
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    const auto& g = core::state();
    // Each reference form resolves to an archive name. The attribute may be unquoted,
    // double-quoted with a blank inside, or single-quoted with "&amp;" decoded to "&". A url(...)
    // in a style counts too, and "%D1%80..." is decoded as UTF-8. The bare word "unused" is not a
    // reference, so unused.gif stays in the archive.
    extractMediaOf("<p><img src=a.gif width=10><img src=\"b c.png\"><img src='d&amp;e.jpg'>"
                   "<td style=\"background:url(fon.gif)\"> unused <img src=\"%D1%80%D0%B0%D0%B7.png\">");
    // The Cyrillic name is expected in the form core::platformName gives it, as the file system
    // stores it.
    EXPECT_EQ(folderListing(g.PATHTMP),
              (std::vector<std::string>{"Kvarton.pkd", "a.gif", "b c.png", "d&e.jpg", "fon.gif", "sh.html",
                                        core::platformName("раз.png"_w)}));
}

// A section with no questions and an empty grade list still loads, giving zero questions, no
// basis, no grades and no media.
TEST_F(LoaderTest, TestWithoutGradeListOrQuestions) {
    Fixture f;
    f.comment = "Empty:Kvarton-QZ=3.5=pk10~htmdb!!1:A:0:0:5*";
    f.content = playertest::makeContent("<style></style></head>\r\n", "<p>d</p>", {}, "");
    const LoadResult r = loadProgram(f);
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    const auto& g = core::state();
    EXPECT_EQ(g.KOLQUEALL, 0);
    EXPECT_EQ(g.TEST.recordCount(), 0u);
    EXPECT_EQ(g.CPROCBALL, "");
    EXPECT_TRUE(g.ARESULT.empty());
    EXPECT_TRUE(r.media.empty());
}

// The stored table says Q_HINT and Q_NEXT are false and Q_REP is 3. With PARTEST set to "HN"
// before loading, the loaded settings read true, true and 0, so the command-line letters win over
// the table.
TEST_F(LoaderTest, SettingsOverridesFromTheCommandLineApply) {
    Fixture f = sample();
    f.settings->setN(0, "CMD_", 2);
    f.settings->setL(0, "Q_HINT", false);
    f.settings->setL(0, "Q_NEXT", false);
    f.settings->setN(0, "Q_REP", 3);
    core::state().PARTEST = "HN";
    ASSERT_TRUE(loadProgram(f).ok);
    EXPECT_TRUE(core::state().SETT.L("Q_HINT"));
    EXPECT_TRUE(core::state().SETT.L("Q_NEXT"));
    EXPECT_EQ(core::state().SETT.I("Q_REP"), 0);
}

// The loader's own archive copy is named Kvarton.pkd, so an entry of that name must not be written
// over it.
TEST_F(LoaderTest, EntriesNamedLikeTheLoadersOwnFilesAreNotExtracted) {
    Fixture f = sample();
    f.media.emplace_back("Kvarton.pkd", "not an archive");
    const LoadResult r = loadProgram(f);
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    EXPECT_FALSE(extractMedia("Kvarton.pkd"));
    extractMediaOf("<img src=\"Kvarton.pkd\">");
    // The file still exists but no longer holds the entry's bytes, which shows the copy was not
    // replaced.
    EXPECT_NE(slurp(core::state().PATHTMP + "Kvarton.pkd"), "not an archive"); // still the test's own archive
    // The sample's four media are listed but the entry named Kvarton.pkd is not, so it is left out
    // of the media list as well.
    EXPECT_EQ(r.media.size(), 4u);
}

// Every failure: no half-loaded state, the reason in the result (or shown by the settings loader), and an
// empty scratch folder once the player has emptied it.
TEST_F(LoaderTest, FailuresLeaveNothingLoaded) {
    // Some failures are shown through the dialogs by the settings loader rather than returned, so
    // each case names a message part to find in either place.
    struct Case {
        std::string label;
        std::function<LoadResult(LoaderTest&)> load;
        std::string messagePart; // in the result, or in the shown message when the result has none
    };
    const std::vector<Case> cases = {
        {"program without resources",
         [](LoaderTest& t) {
             // A plain file with no resources at all.
             playertest::spit(t.tmp.file("Algebra"), "just a program");
             return READTEST(t.tmp.file("Algebra"));
         },
         std::string("не содержит теста"_w)},
        {"program without settings",
         [](LoaderTest& t) {
             Fixture f = sample();
             // Without its settings resource a program gets the same "carries no test" message as
             // one with no resources.
             f.settings.reset();
             return t.loadProgram(f);
         },
         std::string("не содержит теста"_w)},
        {"damaged question index",
         [](LoaderTest& t) {
             Fixture f = sample();
             // The entry starts like a bzip2 stream but cannot be decompressed.
             f.rawIndexEntry = "BZh9 this is not bzip2";
             return t.loadProgram(f);
         },
         std::string("список вопросов"_w)},
        {"missing content entry",
         [](LoaderTest& t) {
             Fixture f = sample();
             f.rawContentEntry = "";
             return t.loadProgram(f);
         },
         std::string("содержание теста"_w)},
        {"resource that is not an archive",
         [](LoaderTest& t) {
             const std::string program = t.tmp.file("Algebra");
             playertest::spit(program, "image");
             // A TEST/IMG resource that is not an archive is written next to a valid settings
             // table, so only the archive can fail.
             formats::STRINGTORES(program, "TEST", "IMG", "00000012CMNT#1^x");
             formats::STRINGTORES(program, "TPTL", "SETT", formats::serializeDbf(formats::defaultSettingsTable()));
             return READTEST(program);
         },
         std::string("архив теста не читается"_w)},
        {"unreadable settings table", [](LoaderTest& t) { return t.loadProgram(sample(), "garbage"); },
         std::string("настроек"_w)},
        {"number too large for an integer",
         [](LoaderTest& t) {
             Fixture f = sample();
             // The appended line is the fourth line of the index, and the message names that line
             // number.
             f.index += "\r\n99999999999|1e300|1|1 |S|a| | | |";
             return t.loadProgram(f);
         },
         std::string("число вне допустимых пределов в списке вопросов, строка 4"_w)},
    };
    for (const Case& c : cases) {
        // CollectingDialogs gathers every message shown while the scope lives, instead of
        // displaying it.
        core::CollectingDialogs dialogs;
        core::DialogsScope scope(dialogs);
        const LoadResult r = c.load(*this);
        EXPECT_FALSE(r.ok) << c.label;
        // The result's own message is preferred. The first shown message is used only when the
        // result carries none.
        const std::string shown = r.message.empty() && !dialogs.messages.empty() ? dialogs.messages[0] : r.message;
        EXPECT_NE(shown.find(c.messagePart), std::string::npos) << c.label << ": " << core::toUtf8(shown);
        const auto& g = core::state();
        // None of the global tables or texts may keep a partly loaded test.
        EXPECT_EQ(g.TEST.recordCount(), 0u) << c.label;
        EXPECT_EQ(g.SETT.recordCount(), 0u) << c.label;
        EXPECT_EQ(g.NAMETEST, "") << c.label;
        EXPECT_EQ(g.TEXTTEST, "") << c.label;
        // The folder is emptied by the same call the player uses, and must then be empty whatever
        // the failed load left there.
        emptyScratchFolder(g.PATHTMP);
        EXPECT_TRUE(folderListing(g.PATHTMP).empty()) << c.label;
    }
}

// Sizes no real test approaches are refused as damaged files; up to them a test loads.
TEST_F(LoaderTest, PayloadLimits) {
    // lines(n) builds n valid question lines numbered 1 to n, joined by CRLF with none after the
    // last.
    auto lines = [](std::size_t n) {
        std::string index;
        for (std::size_t k = 1; k <= n; ++k) {
            index += (k > 1 ? "\r\n" : "") + std::to_string(k) + "|1|" + std::to_string(k) + "|1 |S|a| | | |";
        }
        return index;
    };
    // grades(n) builds "BALL:0=g:1=g:..." with n grades.
    auto grades = [](std::size_t n) {
        std::string list = "BALL";
        for (std::size_t k = 0; k < n; ++k) {
            list += ":" + std::to_string(k) + "=g";
        }
        return list;
    };
    struct Case {
        std::string label;
        std::function<void(Fixture&)> change;
        std::string messagePart; // empty: loads
    };
    const std::vector<Case> cases = {
        {"9999 questions", [&](Fixture& f) { f.index = lines(9999); }, ""},
        {"10000 index lines", [&](Fixture& f) { f.index = lines(9999) + "\r\n"; },
         std::string("в списке вопросов больше 9999 строк"_w)},
        {"index beyond 64 MB",
         [](Fixture& f) {
             // formats::bzCompress(std::string(kIndexLimit + 1, '1')), kept here because making it takes seconds.
             const std::string bomb(
                 "\x42\x5A\x68\x39\x31\x41\x59\x26\x53\x59\xED\x6E\xFA\x34\x01\x5F\x8E\x08\x00\xA0\x00"
                 "\x00\x08\x20\x00\x30\x80\x4D\x46\x42\xA0\x25\xA9\x0A\x80\x97\x31\x41\x59\x26\x53\x59"
                 "\xCD\x5D\xE5\x64\x00\xA2\x75\xC8\x00\xA0\x00\x20\x00\x00\x08\x20\x00\x20\xA5\x34\x19"
                 "\x8E\x35\x45\x44\x26\xC5\x45\x44\x27\x8B\xB9\x22\x9C\x28\x48\x0B\xC0\x08\x86\x80",
                 83);
             // The compressed bytes are wrapped with the index markers, just as a built program
             // stores its index entry.
             f.rawIndexEntry = formats::MASKBINDATA(bomb, kIndexMarkers.first, kIndexMarkers.second);
         },
         std::string("список вопросов больше 64 МБ"_w)},
        {"999 grades", [&](Fixture& f) { f.content = playertest::makeContent("", "d", {"q"}, grades(999)); }, ""},
        {"1000 grades", [&](Fixture& f) { f.content = playertest::makeContent("", "d", {"q"}, grades(1000)); },
         std::string("в списке оценок больше 999 оценок"_w)},
    };
    for (const Case& c : cases) {
        Fixture f = sample();
        // Media are dropped so each case builds and loads only the tables it tests.
        f.media.clear();
        c.change(f);
        const LoadResult r = loadProgram(f);
        if (c.messagePart.empty()) {
            EXPECT_TRUE(r.ok) << c.label << ": " << core::toUtf8(r.message);
        } else {
            EXPECT_FALSE(r.ok) << c.label;
            EXPECT_NE(r.message.find(c.messagePart), std::string::npos) << c.label << ": " << core::toUtf8(r.message);
            // A refused size must leave no questions loaded.
            EXPECT_EQ(core::state().TEST.recordCount(), 0u) << c.label;
        }
        // Each case reuses the same scratch folder, so it is emptied before the next build.
        emptyScratchFolder(core::state().PATHTMP);
    }
}

TEST_F(LoaderTest, PlayerStartWithoutATestShowsWhyAndEmptiesTheScratchFolder) {
    // The test program itself carries no test.
    core::CollectingDialogs dialogs;
    core::DialogsScope scope(dialogs);
    // The argument is trimmed and upper-cased into PARTEST. The test binary itself carries no test
    // resources, so starting fails.
    EXPECT_FALSE(startPlayer(" hs "));
    EXPECT_EQ(core::state().PARTEST, "HS");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Exactly one message is shown, and it names the program from FILESTART.
    EXPECT_NE(dialogs.messages[0].find("Algebra"), std::string::npos);
    EXPECT_TRUE(folderListing(core::state().PATHTMP).empty());
}

// The running program is the test: a copy of this test program that carries the archive runs this same test
// with KV_SELF_LOAD set to what it must find. Without its own settings table it carries no test, although the
// program has a settings template compiled in.
TEST_F(LoaderTest, RunningProgramReadsOnlyItsOwnResources) {
    // When KV_SELF_LOAD is set, this run is the copied program started below. It checks its own
    // load against the expectation and returns.
    if (const char* expect = std::getenv("KV_SELF_LOAD")) {
        core::CollectingDialogs dialogs;
        core::DialogsScope scope(dialogs);
        // With no argument READTEST reads the resources of the running program.
        const LoadResult r = READTEST();
        if (std::string_view(expect) == "ok") {
            ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
            // STYLE_ set to 7 can only come from the attached table, not from the compiled-in
            // template.
            EXPECT_EQ(core::state().SETT.I("STYLE_"), 7);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.message.find("не содержит теста"_w), std::string::npos) << core::toUtf8(r.message);
            EXPECT_EQ(core::state().SETT.recordCount(), 0u);
        }
        return;
    }
    // The parent copies the running test binary and attaches the sample archive as its TEST/IMG
    // resource.
    const std::string copy = tmp.file("player_copy");
    std::filesystem::copy_file(formats::runningProgramPath(), copy);
    playertest::buildArchive(sample(), tmp.file("merge"), tmp.sub("work"));
    ASSERT_EQ(formats::FILETORES(copy, "TEST", "IMG", tmp.file("merge")), 0);
    const auto run = [&](const char* expect) {
        // The filter runs only this test in the copy, and its exit status is 0 only when the
        // copy's expectations held.
        const std::string command = std::string("KV_SELF_LOAD=") + expect + " " + copy +
                                    " --gtest_filter=LoaderTest.RunningProgramReadsOnlyItsOwnResources >/dev/null";
        return std::system(command.c_str());
    };
    // Only the archive is attached so far, so the copy must report that it carries no test.
    EXPECT_EQ(run("no-test"), 0) << "a program without its settings table carries no test";

    core::DbTable sett = formats::defaultSettingsTable();
    sett.setN(0, "STYLE_", 7);
    // Adding a settings table with STYLE_ 7 gives the copy both resources.
    ASSERT_EQ(formats::STRINGTORES(copy, "TPTL", "SETT", formats::serializeDbf(sett)), 0);
    EXPECT_EQ(run("ok"), 0) << "with both resources it loads";
}

TEST_F(LoaderTest, ContainerFileLoadsWithoutSettings) {
    const Fixture f = sample();
    const std::string pkd = tmp.file("Physics.pkd");
    playertest::buildArchive(f, pkd, tmp.sub("work"));
    // READPACKAGE loads a container file directly. It needs no settings table, leaves SETT empty
    // and does not remove the file.
    const LoadResult r = READPACKAGE(pkd);
    ASSERT_TRUE(r.ok) << core::toUtf8(r.message);
    EXPECT_TRUE(core::fileExists(pkd));
    EXPECT_EQ(core::state().TEST.recordCount(), 3u);
    EXPECT_EQ(core::state().SETT.recordCount(), 0u);
}

} // namespace
} // namespace kv::player
