// The page of an open question: the cut from the test content, the hint button, the variant, and the plain
// text kept with the answer.

#include "authoring/markup.h"
#include "core/state.h"
#include "player/answerstate.h"
#include "player/questionpage.h"

#include <gtest/gtest.h>

namespace kv::player {
namespace {

core::Question question(int num, std::string type, std::string key) {
    core::Question q;
    q.Q_NUM = num;
    q.A_TYPE = std::move(type);
    q.A_TRUE = std::move(key);
    return q;
}

TEST(PrepareQuestionTest, TheTextBetweenTheTwoMarkersOrAMessage) {
    const std::string content = "descr[QUE1] <p>one</p> [QUE1][QUE12]<p>twelve</p>[QUE12][QUE3] [QUE3][QUE4]x";
    core::Random rng(1);
    EXPECT_EQ(prepareQuestion(question(12, "S", "x"), content, "", true, rng).page, "<p>twelve</p>");
    for (const int damaged : {2, 3, 4}) { // no marker, nothing between them, no second marker
        EXPECT_EQ(prepareQuestion(question(damaged, "S", "x"), content, "", true, rng).error,
                  std::string(kMsgQuestionDamaged))
            << damaged;
    }
}

TEST(HintButtonTest, MarkupAndPlacement) {
    const std::string b = hintButtonMarkup();
    EXPECT_EQ(b.substr(0, 16), "<table><tr>\n<td ");
    EXPECT_NE(b.find("id=\"HBUT\" class=\"navhint\" onmouseout=\"this.style.backgroundColor='salmon'\" "
                     "onmouseover=\"this.style.backgroundColor='IndianRed'\" "
                     "onclick=\"this.style.height='25px';document.getElementById('OBV').style.display='block'\">\n"),
              std::string::npos);
    EXPECT_TRUE(b.ends_with(">\n"_w + "Подсказка"_w + "\n</td></tr></table>\n"));

    const std::string withHint = "<p>Q</p><div id=\"Obv\">Подсказка x</div>"_w;
    EXPECT_EQ(withHintButton(withHint, b, true), b + withHint);
    EXPECT_EQ(withHintButton(withHint, b, false), withHint);
    EXPECT_EQ(withHintButton("<p>Q</p>", b, true), "<p>Q</p>");
}

TEST(PrepareQuestionTest, VariantValuesFillThePlaceholders) {
    const std::string content = "[QUE5]<p>Z1 + Z2 = ?</p>[QUE5]";
    core::Random rng(42);
    for (int i = 0; i < 20; ++i) {
        const auto p = prepareQuestion(question(5, "Z", "5,9=2,3*4,5"), content, hintButtonMarkup(), true, rng);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.page, p.variant == 1 ? "<p>2 + 3 = ?</p>" : "<p>4 + 5 = ?</p>");
    }
    // Fewer groups than answers: the question still shows, with a variant that has values.
    const auto fewer = prepareQuestion(question(5, "Z", "5,9,11=2,3"), content, "", true, rng);
    EXPECT_EQ(fewer.page, "<p>2 + 3 = ?</p>");
    // No "=": the question shows as written.
    const auto none = prepareQuestion(question(5, "Z", "5"), content, "", true, rng);
    EXPECT_EQ(none.page, "<p>Z1 + Z2 = ?</p>");
}

TEST(PageTextTest, TextAsAReaderSeesIt) {
    struct Case {
        std::string html, text;
    } cases[] = {
        {"<p>One  two\r\nthree</p><p>Four</p>", "One two three\r\nFour"},
        {"a<br>b<br/>c", "a\r\nb\r\nc"},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1 2\r\n3"},
        {"x &lt;y&gt; &amp; &quot;z&quot;&nbsp;&nbsp;w &#1040;&#x410; &laquo;q&raquo; &bogus; &",
         "x <y> & \"z\"  w АА «q» &bogus; &"_w},
        {"<style>p {}</style><script>var a = '<p>';</script>Text<!-- <p>hidden</p> -->", "Text"},
        {"<img src=\"a>b.png\" alt=\"pic\">After", "After"},
        {"<p>Q</p><DIV class=divh ID=obv>heading <div>inner</div> tail</DIV><p>After</p>", "Q\r\nПодсказка\r\nAfter"_w},
        {"<p>Q<div id='Obv'>never closed", "Q\r\nПодсказка"_w},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageText(c.html), c.text) << c.html;
    }
}

TEST(QuestionTextTest, TheHintNeverReachesTheKeptText) {
    // The page as it is shown: hint button in front, hint block behind, opened or not (the page HTML is the
    // same either way: only the live page's styles change).
    const std::string question = authoring::TRANSHINT(
        "<p>Name the capital of France.</p>[HINT]<p>It stands on the Seine. Подсказка again</p>[HINT]<p>\r\n</p>"_w);
    ASSERT_NE(question.find("id=\"Obv\""), std::string::npos);
    const std::string page = withHintButton(question, hintButtonMarkup(), true);

    const QuestionText t = questionText(pageText(page));
    EXPECT_EQ(t.text, "Name the capital of France.");
    EXPECT_TRUE(t.hintMark);
    // Without the button (hints not allowed) the same text is kept.
    EXPECT_EQ(questionText(pageText(withHintButton(question, hintButtonMarkup(), false))).text,
              "Name the capital of France.");
    // Without a hint nothing is cut; trailing blanks and line breaks are dropped.
    const QuestionText plain = questionText(pageText("<p>Plain question &nbsp;</p><p></p>"));
    EXPECT_EQ(plain.text, "Plain question");
    EXPECT_FALSE(plain.hintMark);
    // The kept text has the width of its field.
    EXPECT_EQ(questionText(std::string(1000, 'q')).text.size(), 800u);

    EXPECT_TRUE(hintOpened(true, true, "25px"));
    EXPECT_FALSE(hintOpened(true, true, "26px"));
    EXPECT_FALSE(hintOpened(true, true, ""));
    EXPECT_FALSE(hintOpened(true, false, "25px"));
    EXPECT_FALSE(hintOpened(false, true, "25px"));
}

TEST(AttemptsTest, AnAnsweredQuestionOpensWhileAttemptsAreLeft) {
    core::Question q;
    EXPECT_FALSE(attemptsUsed(q, 0)); // not answered yet
    q.TYPE_OTVET = 1;
    q.ATT_Q = 1;
    EXPECT_TRUE(attemptsUsed(q, 0));
    EXPECT_TRUE(attemptsUsed(q, 1));
    EXPECT_FALSE(attemptsUsed(q, 2));
    EXPECT_EQ(std::string(kMsgAttemptsUsed), "На этот вопрос все попытки выбраны !"_w);
}

TEST(AnswerStateTest, OpeningKeepsThePageAndTheDrawInTheState) {
    auto& s = core::state();
    setAnswerStartValues();
    EXPECT_EQ(s.ABUTOT, "000000000");
    EXPECT_EQ(s.ARCZONA, (std::array<int, 2>{10, 10}));
    EXPECT_EQ(s.BUTHINT, hintButtonMarkup());

    s.TEXTTEST = "[QUE2]<p>Z1?</p>[QUE2][QUE3]<p>List</p>[QUE3]";
    s.rng.seed(9);
    EXPECT_EQ(openQuestionPage(question(2, "Z", "7,8=a*b"), true), "");
    EXPECT_EQ(s.TEXTQUE, s.RNDZ == 1 ? "<p>a?</p>" : "<p>b?</p>");
    const DrawnState d = drawnState();
    EXPECT_EQ(d.variantAnswer, s.RNDZ == 1 ? "7" : "8");
    EXPECT_TRUE(d.variantUsable);

    const auto items = openListChoice(question(3, "V", "1=x,y"));
    EXPECT_EQ(items[std::stoul(s.COTVSPIS) - 1], "x");
    EXPECT_EQ(toggleStateTile("LOt2"), 2);
    Entry e;
    readStateEntry(e);
    EXPECT_EQ(e.tiles, "010000000");
    EXPECT_EQ(e.markerRow, 10);

    s.TEXTTEST += "[QUE5]<p>Options</p>[QUE5]";
    EXPECT_EQ(openQuestionPage(question(5, " ", "0110"), true), "");
    EXPECT_EQ(s.NLOTV, 4);
    EXPECT_EQ(s.TEXTQUE, "<p>Options</p>");
    EXPECT_EQ(openQuestionPage(question(4, "S", "x"), true), std::string(kMsgQuestionDamaged));
    EXPECT_EQ(s.TEXTQUE, "<p>Options</p>"); // a damaged question leaves the page as it was
    setAnswerStartValues();
    s.TEXTTEST.clear();
}

} // namespace
} // namespace kv::player
