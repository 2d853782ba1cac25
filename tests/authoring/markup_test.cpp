// Finding blocks and questions, cleaning content, and the player's preparation of a question.

#include "authoring/markup.h"
#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kv::authoring;

struct TagCase {
    const char* tag;
    const char* text;
    int mode;
    const char* expected;
};

TEST(ExtrTagHtml, FindsTheFirstBlock) {
    const TagCase cases[] = {
        {"[HEADER]", "x[HEADER]Sample test[HEADER]y", kCleaned, "Sample test"},
        {"[HEADER]", "[HEADER]only once", kCleaned, ""},
        {"[HEADER]", "no tag at all", kRaw, ""},
        // Raw content keeps markup and is trimmed: leading blanks and line breaks, trailing blanks.
        {"[DESCR]", "[DESCR] \r\n <p><b>Go</b></p>  [DESCR]", kRaw, "<p><b>Go</b></p>"},
        // Cleaned: "&nbsp;" as a blank, CR LF removed, tags removed; other references stay.
        {"[RESULT]", "[RESULT]<p>PROC:80=&nbsp;good\r\n</p><p>:0=bad &amp; &lt;worse&gt;</p>[RESULT]", kCleaned,
         "PROC:80= good:0=bad &amp; &lt;worse&gt;"},
        // Two tags with nothing between them: the second is not a closing tag.
        {"[HINT]", "[HINT][HINT]", kRaw, ""},
        {"[HINT]", "[HINT][HINT]x[HINT]", kRaw, "[HINT]x"},
        // More than two: the first two delimit the block.
        {"[WAVE]", "[WAVE]a.wav[WAVE][WAVE]b.wav[WAVE]", kCleaned, "a.wav"},
        // A "<" without a closing ">" ends the cleaning instead of looping.
        {"[HEADER]", "[HEADER]<b>a</b> < b[HEADER]", kCleaned, "a < b"},
        {"[HEADER]", "[HEADER]a<b c[HEADER]", kCleaned, "a<b c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EXTRTAGHTML(c.tag, c.text, c.mode), c.expected) << c.tag << " in " << c.text;
    }
}

TEST(ExtrTagHtml, RawIsTheDefaultMode) {
    EXPECT_EQ(EXTRTAGHTML("[DESCR]", "[DESCR]<p>a</p>[DESCR]"), "<p>a</p>");
}

TEST(ExtrQueHtml, CountsQuestionTagsInPairs) {
    const std::string doc = "[HEADER]T[HEADER][QUE] one [DETAIL]1[DETAIL][QUE]\r\n<p>[QUE]two\r\n[QUE][QUE]three";
    EXPECT_EQ(EXTRQUEHTML(doc, 1), "one [DETAIL]1[DETAIL]");
    EXPECT_EQ(EXTRQUEHTML(doc, 2), "two\r\n");
    EXPECT_EQ(EXTRQUEHTML(doc, 3), ""); // no closing tag
    EXPECT_EQ(EXTRQUEHTML(doc, 0), "");
    const auto all = splitQuestions(doc);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], EXTRQUEHTML(doc, 1));
    EXPECT_EQ(all[1], EXTRQUEHTML(doc, 2));
    EXPECT_TRUE(splitQuestions("[QUE][QUE]")[0].empty());
}

TEST(TransHint, TurnsTheHintIntoAHiddenPanel) {
    const std::string que = "Capital?[HINT]<i>Seine</i>[HINT] end";
    const std::string expected = std::string("Capital?<div class=\"divh\" id=\"Obv\" "
                                             "onclick=document.getElementById(\"Obv\").style.display=\"none\";>"
                                             "<u><b><font color=\"red\" size=3>") +
                                 std::string("Подсказка"_w) + "</font></b></u><i>Seine</i></div> end";
    EXPECT_EQ(TRANSHINT(que), expected);
}

TEST(TransHint, EmptyHintAndRepeatedHintText) {
    // No panel for an empty hint, but both tags go.
    EXPECT_EQ(TRANSHINT("Q[HINT][HINT]x"), "Qx");
    // The hint's text elsewhere in the question is wrapped as well.
    const std::string out = TRANSHINT("Seine is a river.[HINT]Seine[HINT]");
    std::size_t panels = 0;
    for (auto p = out.find("<div class=\"divh\""); p != std::string::npos; p = out.find("<div class=\"divh\"", p + 1)) {
        ++panels;
    }
    EXPECT_EQ(panels, 2u);
    EXPECT_EQ(out.find("[HINT]"), std::string::npos);
}

TEST(DelTagQue, RemovesDetailAndMediaBlocks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Text[DETAIL]011:2:1[DETAIL] more", "Text more"},
        {"A[WAVE]a.wav[WAVE]B[PLAN]p.png[PLAN]C[CLIP]c.mp4[CLIP]D", "ABCD"},
        // Only the first of two blocks of a kind goes (with identical copies of it).
        {"[WAVE]a.wav[WAVE]x[WAVE]b.wav[WAVE]", "x[WAVE]b.wav[WAVE]"},
        {"[DETAIL]1[DETAIL]x[DETAIL]1[DETAIL]", "x"},
        // A lone tag stays.
        {"Text[PLAN]p.png", "Text[PLAN]p.png"},
        {"[HINT]h[HINT]", "[HINT]h[HINT]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DELTAGQUE(c.in), c.out) << c.in;
    }
}

TEST(RemoveMarkup, OnePassLeftToRight) {
    EXPECT_EQ(removeMarkup("<p a=\"1\">x<b>y</b></p>"), "xy");
    EXPECT_EQ(removeMarkup("x>y<b>z"), "x>yz");
    EXPECT_EQ(removeMarkup("a<b"), "a<b");
    EXPECT_EQ(countOf("[QUE][QUE][QUE]", "[QUE]"), 3u);
    EXPECT_EQ(countOf("aaaa", "aa"), 2u);
}

} // namespace
