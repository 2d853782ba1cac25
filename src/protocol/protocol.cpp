/*
 * Turns a finished run into the standard protocol or the testing journal, and hands the
 * results-table kind to RESULTSROW. documentValues, questionValues and sectionValues give each
 * placeholder name its RTF text. fillStandardProtocol cuts the template at its "TABLEA" and
 * "TABLES" markers and fills the head, each repeated row and the foot. journalWithRun puts the
 * run's row before the journal's "%%%" marker. PROTOCOLSTD and PROTOCOLTST write while holding the
 * FolderLock on PATHDOC, and CREATEEXEDOC picks the writer by kind and reports any failure.
 */
#include "protocol/protocol.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/text.h"
#include "formats/bzip2.h"
#include "formats/resources.h"
#include "protocol/docfiles.h"
#include "protocol/resultstable.h"

#include <chrono>
#include <thread>

namespace kv::protocol {

namespace fs = std::filesystem;

namespace {

// The program's file name without a ".exe" ending (any letter case), in the file system's form.
std::string programStem(const ProtocolSetup& setup) {
    // Only a name longer than four characters loses its ending: "Physics.EXE" gives "Physics", but
    // a file named just ".exe" keeps it.
    std::string name = setup.FILESTART.filename().string();
    if (name.size() > 4 && core::upper(name.substr(name.size() - 4)) == ".EXE") {
        name.resize(name.size() - 4);
    }
    return name;
}

std::string number(int value) {
    return std::to_string(value);
}

// " " + value right-aligned in width characters.
std::string spaced(std::string_view value, std::size_t width = 0) {
    // For value "7" and width 3 the result is " " plus "  7", four characters in all; a longer
    // value is not cut.
    return ' ' + padLeft(value, width);
}

std::string hhmm(std::string_view time) {
    return std::string(time.substr(0, 5));
}

std::string onOff(bool on) {
    return rtfEscape(on ? "Включено"_w : "Отключено"_w);
}

} // namespace

fs::path journalPath(const ProtocolSetup& setup) {
    return setup.PATHDOC / (programStem(setup) + ".rtf");
}

fs::path resultsTablePath(const ProtocolSetup& setup) {
    return setup.PATHDOC / (programStem(setup) + ".csv");
}

// The cases follow the answer state that also indexes AKOLOTV: 0 no answer, 1 wrong, 2 right. Each
// text is eight characters wide, so the column lines up. Any other state gives empty text.
std::string_view AANS(int typeOtvet) {
    switch (typeOtvet) {
    case 0:
        return "        ";
    case 1:
        return "Неверно "_w;
    case 2:
        return "Верно   "_w;
    default:
        return {};
    }
}

// Q_MIX outside 1 to 3, like Q_IND in AIND, gives empty text, which the protocol shows as a bare
// space.
std::string_view AMIX(int qMix) {
    switch (qMix) {
    case 1:
        return "По номерам в тесте"_w;
    case 2:
        return "Перемешано с нумерацией по порядку"_w;
    case 3:
        return "Перемешано с нумерацией по тесту"_w;
    default:
        return {};
    }
}

std::string_view AIND(int qInd) {
    switch (qInd) {
    case 1:
        return "Без индикации"_w;
    case 2:
        return "Отвеченный вопрос"_w;
    case 3:
        return "Правильно - неправильно"_w;
    default:
        return {};
    }
}

std::string CSECT(const RunResult& run) {
    std::string out;
    for (const auto& s : run.ASECTIONSEL) {
        // Each chosen section adds its number, a dot, its name and a space, so the line ends with
        // a space; the results table trims it.
        out += core::writeNumber(s.number) + "." + s.name + " ";
    }
    return out;
}

double NPROC(const RunResult& run) {
    // Example: 7 right of 9 questions gives 700 / 9 = 77.77…, rounded to 77.8.
    return core::roundHalfAway(core::divide(run.AKOLOTV[2] * 100.0, run.KOLQUETEST), 1);
}

int hintCount(const RunResult& run) {
    int n = 0;
    for (const auto& q : run.questions) {
        n += q.HINT_ != 0 ? 1 : 0;
    }
    return n;
}

// Every value except the two dates starts with a space, and counts are right-aligned: QUETRUE for
// 7 is " " plus "  7". TODAY and DATETEST both hold the run's date, not the current one. Order
// matters, because fillPlaceholders uses the first name that matches at a position.
Values documentValues(const RunResult& run, std::string_view CGRADE, int NPOINTS) {
    const std::string date = core::formatDate(run.date);
    return {
        {"DATETEST", date},
        {"SURNAME", " " + rtfEscape(run.FIO)},
        {"GROUP", " " + rtfEscape(run.GROUP)},
        {"DOLGN", " " + rtfEscape(run.DOLGN)},
        {"NAMETEST", " " + rtfEscape(run.NAMETEST)},
        {"SECTION", " " + rtfEscape(CSECT(run))},
        {"QUEALL", spaced(number(run.KOLQUETEST), 3)},
        {"TIMETEST", spaced(number(run.TIMETEST), 3)},
        {"TIMESTART", " " + hhmm(run.TIME1)},
        {"TIMEEND", " " + hhmm(run.TIME2)},
        {"QUETRUE", spaced(number(run.AKOLOTV[2]), 3)},
        {"QUEFALSE", spaced(number(run.AKOLOTV[1]), 3)},
        {"QUEMISSED", spaced(number(run.AKOLOTV[0]), 3)},
        {"PERCENT", spaced(core::writeNumber(NPROC(run), 1), 5)},
        {"BALLT", spaced(number(NPOINTS), 4)},
        {"RESULT", " " + rtfEscape(CGRADE)},
        {"MIXER", " " + rtfEscape(AMIX(run.Q_MIX))},
        {"INDICATION", " " + rtfEscape(AIND(run.Q_IND))},
        {"TIMER", " " + onOff(run.T_TIME)},
        {"ALLOWATT", spaced(number(run.Q_REP), 2)},
        {"HINTON", " " + onOff(run.Q_HINT)},
        {"TODAY", date},
        {"HINTCNT", spaced(number(hintCount(run)), 3)},
    };
}

// These values are used after the document's values. Only BALLQ is padded (to width 4), and only
// HINTUS gets a leading space.
Values questionValues(const core::Question& q) {
    return {
        {"NUMTEST", rtfEscape(core::tokenPick(q.SHOW_Q, 2, " "))},
        {"NUMTHEME", number(q.Q_NUM)},
        {"TEXTQUE", rtfEscape(core::alltrim(q.Q_TXT))},
        {"TYPEANS", rtfEscape(AANS(q.TYPE_OTVET))},
        {"COUNTATT", number(q.ATT_Q)},
        {"FACTANS", rtfEscape(q.FACT_ANS)},
        {"TIMEQUE", number(q.TIMER_Q)},
        {"BALLQ", padLeft(number(q.Q_BALL), 4)},
        {"HINTUS", ' ' + rtfEscape(q.HINT_ != 0 ? "Да"_w : "Нет"_w)},
    };
}

// The counts come from the run's questions whose Q_SECT equals the section's number, not from
// AKOLOTV. A state outside 0 to 2 counts as asked but falls in no column. Example: 4 questions, 3
// of them right at 2 points each and 1 missed, give asked 4, right 3, missed 1, points 6 and
// percent 75. A section with no questions has percent 0.
Values sectionValues(const RunResult& run, const core::SectionRecord& section) {
    const int sect = static_cast<int>(section.number.value);
    std::array<int, 3> counts{};
    int points = 0, seconds = 0, hints = 0, asked = 0;
    for (const auto& q : run.questions) {
        if (q.Q_SECT != sect) {
            continue;
        }
        ++asked;
        if (q.TYPE_OTVET >= 0 && q.TYPE_OTVET <= 2) {
            ++counts[static_cast<std::size_t>(q.TYPE_OTVET)];
        }
        points += q.TYPE_OTVET == 2 ? q.Q_BALL : 0;
        seconds += q.TIMER_Q;
        hints += q.HINT_ != 0 ? 1 : 0;
    }
    const double percent = core::roundHalfAway(core::divide(counts[2] * 100.0, asked), 1);
    return {
        {"SECTNAME", rtfEscape(section.name)},
        {"SECTQUE", padLeft(number(asked), 3)},
        {"SECTTRUE", padLeft(number(counts[2]), 3)},
        {"SECTFALSE", padLeft(number(counts[1]), 3)},
        {"SECTMISS", padLeft(number(counts[0]), 3)},
        {"SECTPERC", padLeft(core::writeNumber(percent, 1), 5)},
        {"SECTBALL", padLeft(number(points), 4)},
        {"SECTTIME", number(seconds)},
        {"SECTHINT", number(hints)},
    };
}

namespace {

// The document's values come first, so a document name wins over a row name that starts at the
// same place.
Values joined(const Values& a, const Values& b) {
    Values out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A part of the template outside the question rows: its own section table, if it has one, and the
// placeholders of the whole document.
std::string fillWithSections(const RunResult& run, std::string_view text, const Values& doc) {
    // The section row is repeated once per chosen section, in ASECTIONSEL order, and each copy
    // ends with CR LF. Head and foot get only the document's values.
    TableCut cut;
    if (!cutTable(text, "TABLES", cut)) {
        return fillPlaceholders(text, doc);
    }
    std::string out = fillPlaceholders(cut.head, doc);
    for (const auto& s : run.ASECTIONSEL) {
        out += fillPlaceholders(cut.row, joined(doc, sectionValues(run, s)));
        out += "\r\n";
    }
    return out + fillPlaceholders(cut.foot, doc);
}

} // namespace

// A "PRTONLYF" anywhere in the template turns on the wrong-only listing even when the run's own
// flag is off. It is removed before the cut, so it never reaches the output. The section table is
// looked for in head and foot separately, so it must lie wholly before or after the question
// table.
std::string fillStandardProtocol(const RunResult& run, std::string_view CGRADE, int NPOINTS, std::string_view tmpl) {
    bool onlyWrong = run.PRTONLYF;
    std::string text(tmpl);
    if (text.find("PRTONLYF") != std::string::npos) {
        onlyWrong = true;
        text = core::replaceAll(text, "PRTONLYF", "");
    }
    const Values doc = documentValues(run, CGRADE, NPOINTS);
    TableCut cut;
    if (!cutTable(text, "TABLEA", cut)) {
        return fillWithSections(run, text, doc);
    }
    std::string out = fillWithSections(run, cut.head, doc);
    for (const auto& q : run.questions) {
        if (onlyWrong && q.TYPE_OTVET >= 2) {
            continue;
        }
        out += fillPlaceholders(cut.row, joined(doc, questionValues(q)));
        out += "\r\n";
    }
    return out + fillWithSections(run, cut.foot, doc);
}

std::optional<std::string> journalWithRun(const RunResult& run, std::string_view CGRADE, int NPOINTS,
                                          std::string_view tmpl, const std::optional<std::string>& existing) {
    TableCut cut;
    if (!cutTable(tmpl, "TABLEA", cut)) {
        return std::nullopt;
    }
    const Values doc = documentValues(run, CGRADE, NPOINTS);
    const std::string row = fillPlaceholders(cut.row, doc);
    // A new journal's head fills only the test name, date and sections of its first run; other
    // names in the head stay as they are, and the foot is copied unfilled.
    if (!existing) {
        Values headValues;
        for (const auto& v : doc) {
            if (v.first == "NAMETEST" || v.first == "DATETEST" || v.first == "SECTION") {
                headValues.push_back(v);
            }
        }
        return fillPlaceholders(cut.head, headValues) + row + "%%%\r\n" + cut.foot;
    }
    if (existing->find("%%%") == std::string::npos) {
        return std::nullopt;
    }
    // Each marker becomes the row followed by the marker again, so rows pile up in run order and
    // the marker stays last. rtfEscape writes "%" as a code, so a value cannot form a new marker.
    return core::replaceAll(*existing, "%%%", row + "%%%");
}

// The path stays the folder until a file name is chosen, so a missing template or a failed lock
// reports PATHDOC. The text is built before the lock is taken; the free number is then picked and
// the file written while the lock is held.
WriteOutcome PROTOCOLSTD(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup) {
    WriteOutcome out;
    out.path = setup.PATHDOC;
    if (!setup.standardTemplate || setup.standardTemplate->empty()) {
        out.error = "в тесте нет бланка протокола";
        return out;
    }
    const std::string text = fillStandardProtocol(run, CGRADE, NPOINTS, *setup.standardTemplate);
    const FolderLock lock(setup.PATHDOC, setup.lockWait, setup.whileWaiting);
    if (!lock.held()) {
        out.error = lock.reason();
        return out;
    }
    out.path = nextNumberedName(setup.PATHDOC, safeFileName(run.FIO), ".rtf");
    out.error = writeReplacing(out.path, text, run.P_READ);
    out.written = out.error.empty();
    return out;
}

// A template without "TABLEA" returns with no error and nothing written, so CREATEEXEDOC shows no
// message. The journal is read and rewritten under one lock.
WriteOutcome PROTOCOLTST(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup) {
    WriteOutcome out;
    out.path = journalPath(setup);
    const std::string tmpl = setup.journalTemplate ? *setup.journalTemplate : formats::GETRESTEXT("TLOG", "TEXT");
    if (tmpl.find("TABLEA") == std::string::npos) {
        return out;
    }
    const FolderLock lock(setup.PATHDOC, setup.lockWait, setup.whileWaiting);
    if (!lock.held()) {
        out.error = lock.reason();
        return out;
    }
    std::optional<std::string> existing;
    std::error_code ec;
    if (fs::exists(out.path, ec)) {
        std::string data, reason;
        if (!readWhole(out.path, data, reason)) {
            out.error = reason;
            return out;
        }
        existing = std::move(data);
    }
    const auto journal = journalWithRun(run, CGRADE, NPOINTS, tmpl, existing);
    if (!journal) {
        return out; // a journal that has lost its marker stays as it is
    }
    // A failed write is tried again a few times: a share may refuse it for a moment.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        out.error = writeReplacing(out.path, *journal);
        if (out.error.empty()) {
            out.written = true;
            break;
        }
        if (attempt < 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return out;
}

// The run is taken by value, so the trimming leaves the caller's copy unchanged. Any CKIND other
// than "STD" or "TST" writes the results table. An answers-table failure gets its own message, so
// one call may show two.
WriteOutcome CREATEEXEDOC(RunResult run, std::string_view CGRADE, int NPOINTS, std::string_view CKIND,
                          const ProtocolSetup& setup) {
    run.FIO = std::string(core::alltrim(run.FIO));
    run.GROUP = std::string(core::alltrim(run.GROUP));
    run.DOLGN = std::string(core::alltrim(run.DOLGN));
    WriteOutcome out;
    std::string what;
    if (CKIND == "STD") {
        what = "Протокол не записан"_w;
    } else if (CKIND == "TST") {
        what = "Журнал тестирования не записан"_w;
    } else {
        what = "Таблица результатов не записана"_w;
    }
    if (const std::string error = makeProtocolFolder(setup.PATHDOC); !error.empty()) {
        out.path = setup.PATHDOC;
        out.error = error;
    } else if (CKIND == "STD") {
        out = PROTOCOLSTD(run, CGRADE, NPOINTS, setup);
    } else if (CKIND == "TST") {
        out = PROTOCOLTST(run, CGRADE, NPOINTS, setup);
    } else {
        out = RESULTSROW(run, CGRADE, NPOINTS, setup);
    }
    if (!out.error.empty()) {
        core::MSGMY(what + ":\r\n" + core::pathText(core::fromFsPath(out.path)) + "\r\n" + core::fromUtf8(out.error));
    }
    if (!out.answersError.empty()) {
        core::MSGMY("Таблица ответов не записана"_w + ":\r\n" + core::pathText(core::fromFsPath(out.answersPath)) +
                    "\r\n" + core::fromUtf8(out.answersError));
    }
    return out;
}

// An absent or empty resource, or a bzip2 stream that returns a nonzero code, gives no template.
std::optional<std::string> embeddedTemplate(std::string_view module) {
    const auto data = formats::findResource(module, "PROT", "TDATA");
    if (!data || data->empty()) {
        return std::nullopt;
    }
    auto text = formats::bzDecompress(*data);
    if (text.code != 0) {
        return std::nullopt;
    }
    return std::move(text.data);
}

} // namespace kv::protocol
