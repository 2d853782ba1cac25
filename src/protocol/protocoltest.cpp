#include "protocol/protocoltest.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/text.h"

#include <algorithm>

namespace kv::protocol {

const std::vector<std::string>& knownPlaceholders() {
    static const std::vector<std::string> names = {
        "TODAY",    "DATETEST",  "SURNAME",  "DOPA",      "DOLGN",      "GROUP",    "NAMETEST", "SECTION",  "QUEALL",
        "TIMETEST", "TIMESTART", "TIMEEND",  "MIXER",     "INDICATION", "TIMER",    "ALLOWATT", "HINTON",   "HINTUS",
        "HINTCNT",  "QUETRUE",   "QUEFALSE", "QUEMISSED", "PERCENT",    "BALLT",    "BALLQ",    "RESULT",   "TABLEA",
        "NUMTEST",  "NUMTHEME",  "TEXTQUE",  "TYPEANS",   "COUNTATT",   "FACTANS",  "TIMEQUE",  "TABLES",   "PRTONLYF",
        "SECTNAME", "SECTQUE",   "SECTTRUE", "SECTFALSE", "SECTMISS",   "SECTPERC", "SECTBALL", "SECTTIME", "SECTHINT",
    };
    return names;
}

std::string PROTOCOLTEST(std::string_view templatePath) {
    if (templatePath.empty()) {
        return {};
    }
    auto text = core::fileExists(templatePath) ? core::readFile(templatePath) : std::nullopt;
    if (!text) {
        core::MSGMY("Отсутствует файл протокола"_w);
        return {};
    }
    if (!text->empty() && text->back() == '\x1A') {
        text->pop_back();
    }
    return CLEARTAGRTF(*text, knownPlaceholders());
}

namespace {

// The braces a mark's text cannot lose: a "}" that closes a group opened before the mark and a "{" that opens
// one closed after it ("{\b [SUR}NAME]"), "}" first. Empty when the mark's own braces pair up, as they do
// when the word processor puts each run of the mark in a group of its own. A brace after a backslash is text.
std::string unpairedBraces(std::string_view mark) {
    std::size_t closes = 0;
    std::size_t opens = 0;
    for (std::size_t i = 0; i < mark.size(); ++i) {
        if (mark[i] == '\\') {
            ++i;
        } else if (mark[i] == '{') {
            ++opens;
        } else if (mark[i] == '}') {
            if (opens > 0) {
                --opens;
            } else {
                ++closes;
            }
        }
    }
    return std::string(closes, '}') + std::string(opens, '{');
}

} // namespace

std::string CLEARTAGRTF(std::string_view text, const std::vector<std::string>& names) {
    if (text.find('[') == std::string_view::npos || text.find(']') == std::string_view::npos) {
        core::stopBox("Этот не формат бланка документа"_w);
        return {};
    }
    if (std::count(text.begin(), text.end(), '[') != std::count(text.begin(), text.end(), ']')) {
        core::stopBox("Несоответствие количества [ ] в бланке документа"_w);
        return {};
    }
    std::string work = core::replaceAll(text, "fcharset0", "fcharset204");
    for (;;) {
        // A "]" before the first "[" pairs with nothing and stays as text.
        const auto open = work.find('[');
        const auto close = open == std::string::npos ? std::string::npos : work.find(']', open);
        if (close == std::string::npos) {
            return work;
        }
        const std::string raw = work.substr(open, close - open + 1);
        std::string name;
        for (char c : raw) {
            if ((c >= 'A' && c <= 'Z') || c == '_') {
                name += c;
            }
        }
        // The mark becomes its name; a group that the mark closes or opens stays closed or open, so that the
        // document keeps its structure.
        work = core::replaceAll(work, raw, name + unpairedBraces(raw));
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            continue;
        }
        const std::string question = std::string("Неизвестное обозначение "_w) + name + "\r\n" +
                                     std::string("Продолжить формирование документа?"_w);
        if (!core::questionBox(question)) {
            return {};
        }
    }
}

} // namespace kv::protocol
