/*
 * Ties the answer-entry pieces to the process-wide state of core::state(): setAnswerStartValues
 * puts the start values in, openQuestionPage and openListChoice fill fields when a question opens,
 * and toggleStateTile, drawnState and readStateEntry change or read them later. openQuestionPage
 * sets NLOTV only for an option key and the variant fields only for a variant key, so every other
 * field keeps what was last set.
 */
#include "player/answerstate.h"

#include "core/state.h"
#include "player/questionpage.h"

namespace kv::player {

void setAnswerStartValues() {
    auto& s = core::state();
    s.TEXTQUE.clear();
    s.BUTHINT = hintButtonMarkup();
    s.ABUTOT = std::string(kLabelCount, '0');
    s.NLOTV = 0;
    s.AOTVZSEL.clear();
    s.AOTVZVAL.clear();
    s.RNDZ = 1;
    s.COTVSPIS.clear();
    s.ARCZONA = {10, 10};
    s.LALLQUE = false;
}

std::string openQuestionPage(const core::Question& q, bool hintsAllowed) {
    auto& s = core::state();
    PreparedQuestion p = prepareQuestion(q, s.TEXTTEST, s.BUTHINT, hintsAllowed, s.rng);
    // On failure nothing is stored; TEXTQUE keeps the previous page.
    if (!p.error.empty()) {
        return p.error;
    }
    s.TEXTQUE = std::move(p.page);
    const AnswerKind kind = answerKind(q.A_TYPE);
    if (kind == AnswerKind::Options) {
        s.NLOTV = numberedTiles(q.A_TRUE);
    }
    if (kind == AnswerKind::Variant) {
        s.AOTVZSEL = std::move(p.variants.answers);
        s.AOTVZVAL = std::move(p.variants.groups);
        s.RNDZ = p.variant;
    }
    return {};
}

std::vector<std::string> openListChoice(const core::Question& q) {
    auto& s = core::state();
    ShuffledList list = shuffleList(q.A_TRUE, s.rng);
    s.COTVSPIS = std::move(list.correct);
    return std::move(list.items);
}

int toggleStateTile(std::string_view labelName) {
    const int n = tileNumber(labelName);
    return toggleTile(core::state().ABUTOT, n) ? n : 0;
}

DrawnState drawnState() {
    const auto& s = core::state();
    DrawnState d;
    // Rebuilt from the state; hasValues stays false, which neither variantAnswer nor variantUsable
    // reads.
    Variants v;
    v.answers = s.AOTVZSEL;
    v.groups = s.AOTVZVAL;
    d.variantAnswer = variantAnswer(v, s.RNDZ);
    d.variantUsable = variantUsable(v, s.RNDZ);
    d.listPosition = s.COTVSPIS;
    return d;
}

void readStateEntry(Entry& entry) {
    const auto& s = core::state();
    entry.tiles = s.ABUTOT;
    entry.markerRow = s.ARCZONA[0];
    entry.markerColumn = s.ARCZONA[1];
}

} // namespace kv::player
