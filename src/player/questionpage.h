#pragma once
// The page of an open question, without the browser: its HTML cut out of the test content, the drawn variant
// filled in, the hint button put in front, and the plain text of the page kept with the answer. Texts are
// Windows-1251.

#include "core/cp1251.h"
#include "core/questiontable.h"
#include "core/random.h"
#include "player/answerentry.h"

#include <string>
#include <string_view>

namespace kv::player {

// Messages of opening a question.
inline constexpr std::string_view kMsgAttemptsUsed = "На этот вопрос все попытки выбраны !"_w;
inline constexpr std::string_view kMsgQuestionDamaged = "Текст вопроса поврежден"_w;

// The word that heads the hint block and captions the hint button.
inline constexpr std::string_view kHintWord = "Подсказка"_w;

// The hint button (BUTHINT): a one-cell table put in front of the question. A click shows the hint block
// (id "Obv") and leaves the cell 25 pixels high instead of the 26 of its style, which marks the hint as used.
std::string hintButtonMarkup();

// Whether the question may not be opened again: answered, and its attempts used up.
bool attemptsUsed(const core::Question& q, int qRep);

// The hint button in front of the HTML when hints are allowed and the question has a hint.
std::string withHintButton(std::string_view html, std::string_view hintButton, bool hintsAllowed);

// A question made ready to show: the page HTML (TEXTQUE) and, for a variant question, the drawn variant.
struct PreparedQuestion {
    std::string error; // a message to show instead: the question is not opened
    std::string page;  // TEXTQUE
    Variants variants; // AOTVZSEL, AOTVZVAL
    int variant = 1;   // RNDZ
};
// Cuts the question out of the test content, fills in a variant for type "Z" and puts the hint button in
// front. Attempts are not checked here (see attemptsUsed).
PreparedQuestion prepareQuestion(const core::Question& q, std::string_view textTest, std::string_view hintButton,
                                 bool hintsAllowed, core::Random& rng);

// The plain text of a question page as a reader sees it: tags dropped, character references read, white
// space collapsed, line breaks for paragraphs, rows and line-break tags. The hint block (id "Obv") gives its
// heading word only, never its content, whether it has been opened or not.
std::string pageText(std::string_view html);

// The question's own text kept with an answer (Q_TXT), from the page text: when the page text holds the
// hint word, it is cut before its last occurrence, the remaining hint words (the button's caption) are
// removed and the text is trimmed; control characters and blanks are dropped from the end.
struct QuestionText {
    std::string text;      // cut to the width of Q_TXT
    bool hintMark = false; // the hint word was found
};
QuestionText questionText(std::string_view pageText);

// Whether the hint was opened before the answer: the page carried the hint word, hints are allowed and the
// hint button's style height (the text the page's script set) contains "25".
bool hintOpened(bool hintMark, bool hintsAllowed, std::string_view buttonHeight);

} // namespace kv::player
