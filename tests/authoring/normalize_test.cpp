// From the word processor's HTML to the converted document text.

#include "authoring/markup.h"
#include "authoring/normalize.h"
#include "authoring/officehtml.h"
#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kv::authoring;

std::string page(const std::string& body) {
    return "<html>\r\n<head>\r\n<meta charset=windows-1251>\r\n<style>\r\np { margin: 0 }\r\n</style>\r\n</head>\r\n"
           "<body>" +
           body + "</body></html>";
}

TEST(NormalizeDocument, StyleBlockAndBody) {
    const auto doc = normalizeDocument(page("<p>[HEADER]T[HEADER]</p>"));
    ASSERT_TRUE(doc.ok()) << doc.error;
    EXPECT_EQ(doc.style, std::string("<style>\r\np { margin: 0 }\r\n") + std::string(styleTail()));
    EXPECT_TRUE(doc.style.ends_with(".divh  { display: none; position: absolute ; left: 10px; top: 0px; border: 2px "
                                    "solid lightpink ; background: MistyRose; padding: 10px; width: 600; } \r\n"
                                    "</style></head>\r\n"));
    EXPECT_EQ(doc.text, "\r\n<body><p>[HEADER]T[HEADER]</p></body></html>");
}

TEST(NormalizeDocument, CleansEveryBracketPair) {
    const struct {
        const char* body;
        const char* text;
    } cases[] = {
        {"[<b>QUE]</b>x", "[QUE]</b>x"},           // split over formatting runs: the markup after the pair stays
        {"[DE<br/>\r\nTAIL]", "[DETAIL]"},         // line break inside the brackets
        {"[Q</p>\r\n<p class=\"a\">UE]", "[QUE]"}, // paragraph break inside
        {"[\tHINT\t]", "[HINT]"},                  // tabs go
        {"[ QUE ]", "[ QUE ]"},                    // blanks stay: not a tag
        {"see [not <i>a</i> tag] here", "see [not a tag] here"},       // any pair loses its markup
        {"[A<b>B</b>] and [A<b>B</b>]", "[AB] and [AB]"},              // every copy
        {"a/***b***\\c [x]", "a[b]c [x]"},                             // typed escape markers become brackets
        {"[QUE]x[y/] [<b>a/</b>]", "[QUE]x[y/] [a/]"},                 // a pair's own "/" before its "]" stays a "/"
        {"<!-- [x] -->[y]<!--z-->", "[y]"},                            // comments go first
        {"<img src=\"tw.files/a.png\">[y]", "<img src=\"a.png\">[y]"}, // pictures by bare name
        {"[y]<!-- never closed [z]", "[y]<!-- never closed [z]"},      // an open comment ends the removal
    };
    for (const auto& c : cases) {
        const auto doc = normalizeDocument(page(c.body));
        ASSERT_TRUE(doc.ok()) << c.body << ": " << kv::core::toUtf8(doc.error);
        EXPECT_EQ(doc.text, std::string("\r\n<body>") + c.text + "</body></html>") << c.body;
    }
}

TEST(NormalizeDocument, RejectsDocumentsThatAreNotTests) {
    const struct {
        const char* body;
        std::string_view message; // start of the message
    } cases[] = {
        {"no brackets", "Это не формат теста."_w},      {"only [", "Это не формат теста."_w},
        {"[a] ]", "Несоответствие количества [  ]"_w},  {"[a [b] c]", "Вложенные скобки [  ]"_w},
        {"]a[ [b]", "Скобка ] стоит раньше своей ["_w}, {"[a] ]b[", "Скобка ] стоит раньше своей ["_w},
    };
    for (const auto& c : cases) {
        const auto doc = normalizeDocument(page(c.body));
        EXPECT_FALSE(doc.ok()) << c.body;
        EXPECT_TRUE(doc.error.starts_with(c.message)) << c.body << ": " << kv::core::toUtf8(doc.error);
    }
    // The message points to the place.
    EXPECT_NE(normalizeDocument(page("<p>[a [b] c]</p>")).error.find("[a [b] c]"), std::string::npos);
}

TEST(NormalizeDocument, TheExcerptInAMessageCutsNoTag) {
    // The excerpt for a "]" starts some way before it: here inside the span's opening tag.
    const auto before = normalizeDocument(page("<p><span style=\"font-weight: normal\">ab]cd[</span></p>"));
    EXPECT_EQ(before.error, "Скобка ] стоит раньше своей [ в тексте: ab]cd["_w);
    // The excerpt is taken from a window of the HTML that can end inside a tag.
    std::string spans;
    for (int i = 0; i < 20; ++i) {
        spans += "<span class=\"MsoNormal\">";
    }
    const auto open = normalizeDocument(page("<p>x[y" + spans + "</p><p>[z]]</p>"));
    EXPECT_EQ(open.error, "Вложенные скобки [  ] в тексте: [y"_w);
}

TEST(NormalizeDocument, WorkedExample) {
    const std::string body = "<p>\r\n[HEADER]Sample test[HEADER]</p>\r\n"
                             "<p>[DESCR]Answer every question.[DESCR]</p>\r\n"
                             "<p>[SECTION]1:Basics:2:2:10*[SECTION]</p>\r\n"
                             "<p>[RESULT]PROC:80=good:50=fair:0=poor[RESULT]</p>\r\n"
                             "<p>[<b>QUE]</b>Which of these numbers are prime? 1) four 2) five 3) seven</p>\r\n"
                             "<p>[DETAIL]011:2:1[DETAIL][QUE]</p>\r\n"
                             "<p>[QUE]Name the capital of France.[HINT]It stands on the Seine.[HINT]</p>\r\n"
                             "<p>[DETAIL]SParis:1:1[DE<i>TAIL]</i>[QUE]</p>\r\n";
    const auto doc = normalizeDocument(page(body));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(EXTRTAGHTML("[HEADER]", doc.text, kCleaned), "Sample test");
    const auto questions = splitQuestions(doc.text);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(EXTRTAGHTML("[DETAIL]", questions[0], kCleaned), "011:2:1");
    EXPECT_EQ(EXTRTAGHTML("[DETAIL]", questions[1], kCleaned), "SParis:1:1");
    EXPECT_EQ(EXTRTAGHTML("[HINT]", questions[1]), "It stands on the Seine.");
    EXPECT_EQ(DELTAGQUE(questions[0]), "</b>Which of these numbers are prime? 1) four 2) five 3) seven</p>\r\n<p>");
}

TEST(UnwrapLines, TurnsWrapsBackIntoBlanks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"так\nсебе", "так себе"},
        {"a\n\t\tb", "a b"},                       // indentation of a wrapped line goes too
        {"<b>bold</b>\nword", "<b>bold</b> word"}, // next to inline formatting
        {"word\n<font color=\"red\">x</font>", "word <font color=\"red\">x</font>"},
        {"[not a\ntag]", "[not a tag]"},
        {"&amp;\nmice", "&amp; mice"},
        // LibreOffice's own line breaks stay.
        {"<p style=\"x\">\n[HEADER]", "<p style=\"x\">\n[HEADER]"},
        {"text \n</p>\n<p>", "text \n</p>\n<p>"},
        {"[DE<br/>\nTAIL]", "[DE<br/>\nTAIL]"},
        {"Look: \n<img src=\"a.png\"/>\n[DESCR]", "Look: \n<img src=\"a.png\"/>\n[DESCR]"},
        {"\t<tr>\n\t\t<td>x</td>\n\t</tr>", "\t<tr>\n\t\t<td>x</td>\n\t</tr>"},
        {"a\n\nb", "a\n\nb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unwrapLines(c.in), c.out) << c.in;
    }
}

TEST(NormalizeOfficeHtml, GivesTheFormTheConverterExpects) {
    const std::string lo = "<!DOCTYPE html>\n<html>\n<head>\n\t<meta http-equiv=\"content-type\" "
                           "content=\"text/html; charset=utf-8\"/>\n\t<style type=\"text/css\">\n\t\tp { x }\n\t"
                           "</style>\n</head>\n<body><p>\nПривет, € и ✓ long\nline <img src=\"tw_html_1.png\"/>"
                           "</p>\n</body>\n</html>";
    const std::string out = normalizeOfficeHtml(lo, {"tw_html_1.png"});
    EXPECT_NE(out.find("<style>\r\n\t\tp { x }\r\n\t</style>"), std::string::npos);
    EXPECT_NE(out.find("charset=windows-1251"), std::string::npos);
    EXPECT_NE(out.find(std::string("Привет, € и "_w) + "&#10003; long line <img src=\"tw.files/tw_html_1.png\"/>"),
              std::string::npos)
        << out;
    // Every line break is CR LF.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\n') {
            ASSERT_TRUE(i > 0 && out[i - 1] == '\r') << i;
        }
    }
    // A head without a style element gets an empty one.
    const std::string bare = normalizeOfficeHtml("<html><head><title/></head><body>[x]</body>", {});
    EXPECT_NE(bare.find("<style>\r\n</style>\r\n</head>"), std::string::npos) << bare;
}

} // namespace
