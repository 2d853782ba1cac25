// The result documents of a run: RTF values and placeholders, the standard protocol, the journal, the results
// table, their files in the protocol folder, and two programs finishing runs at once.

#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/text.h"
#include "formats/resources.h"
#include "protocol/answerstable.h"
#include "protocol/docfiles.h"
#include "protocol/protocol.h"
#include "protocol/protocoltest.h"
#include "protocol/resultstable.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::protocol;
using kv::core::Question;
using kv::testsupport::slurp;
using kv::testsupport::spit;
using kv::testsupport::TempDir;

namespace {

// Builds one question with its number, section, points and answer state. In `run`, state 2 is
// answered right, 1 wrongly and 0 not at all. The `%4d` label pads the number to four places, so
// 12 gives "  12".
Question question(int num, int sect, int ball, int state, std::string text = "Q") {
    Question q;
    q.Q_NUM = num;
    q.Q_SECT = sect;
    q.Q_BALL = ball;
    q.TYPE_OTVET = state;
    q.Q_TXT = std::move(text);
    // 32 bytes is room for any int printed with `%4d` and its terminating zero.
    char label[32];
    std::snprintf(label, sizeof label, "%4d", num);
    q.SHOW_Q = "    Вопрос "_w + std::string(label);
    return q;
}

kv::core::SectionRecord section(int number, std::string name) {
    kv::core::SectionRecord s;
    s.number.value = number;
    s.name = std::move(name);
    return s;
}

// A run of `count` questions of section 1 (worth 2 points each), the first `right` answered right, the next
// `wrong` wrongly, the rest not at all.
RunResult run(int count, int right, int wrong) {
    // Every run shares one person, test, section, time limit and start and end times. The values
    // tests can therefore compare whole documents against fixed text.
    RunResult r;
    r.FIO = "Иванов Иван"_w;
    r.GROUP = "ПИ-21"_w;
    r.DOLGN = "студент"_w;
    r.NAMETEST = "Физика"_w;
    r.ASECTIONSEL = {section(1, "Механика"_w)};
    r.KOLQUETEST = count;
    r.TIMETEST = 25;
    r.TIME1 = "09:05:10";
    r.TIME2 = "09:30:59";
    // A fixed date makes DATETEST and the results table's date column come out as "13.12.2026".
    r.date = {2026, 12, 13};
    for (int i = 1; i <= count; ++i) {
        // Right answers come first, then wrong, then missed. For `run(7, 5, 1)`, questions 1–5 get
        // state 2, question 6 gets 1 and question 7 gets 0.
        const int state = i <= right ? 2 : i <= right + wrong ? 1 : 0;
        r.questions.push_back(question(i, 1, 2, state));
        // AKOLOTV is indexed by answer state, so `run(7, 5, 1)` leaves it at {1, 1, 5}: missed,
        // wrong, right.
        ++r.AKOLOTV[static_cast<std::size_t>(state)];
    }
    return r;
}

// Returns the first pair whose name matches. A missing name records a non-fatal failure and yields
// an empty string, so the rest of the test still runs.
std::string valueOf(const Values& values, std::string_view name) {
    for (const auto& v : values) {
        if (v.first == name) {
            return v.second;
        }
    }
    ADD_FAILURE() << "no value " << name;
    return {};
}

std::size_t occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    // The search restarts after each match, so matches never overlap. "%%%%" therefore counts
    // "%%%" once.
    for (auto p = text.find(what); p != std::string_view::npos; p = text.find(what, p + what.size())) {
        ++n;
    }
    return n;
}

// The name of the text file LibreOffice makes from a document.
std::string textName(const fs::path& document) {
    // Only the extension changes: "Petrov_3.rtf" becomes "Petrov_3.txt", taken from the output
    // folder given to the converter.
    return document.stem().string() + ".txt";
}

std::string journalTemplate() {
    // The journal form embedded in the program's resources, under the name "TLOG" and type "TEXT".
    return kv::formats::GETRESTEXT("TLOG", "TEXT");
}

// Each fixture gets its own temporary folder. PATHDOC is not made here; the tests that need it
// beforehand create it themselves.
struct Docs {
    TempDir tmp;
    ProtocolSetup setup;
    explicit Docs(std::optional<std::string> standard = std::nullopt) {
        // Protocols, the journal and both result tables all land in this folder.
        setup.PATHDOC = tmp.path() / "DOCUM";
        // The stem "Physics_1" names the journal (Physics_1.rtf), the results table
        // (Physics_1.csv) and the answers table (Physics_1-answers.csv).
        setup.FILESTART = tmp.path() / "Physics_1";
        // Without a standard template, "STD" writes nothing and reports it, as
        // FailuresAreShownAndWriteNothing shows.
        setup.standardTemplate = std::move(standard);
    }
};

} // namespace

// Backslash and braces get a backslash before them, so typed text cannot open or close an RTF
// group. Bytes above the ASCII range become `\'hh` with lowercase hex.
TEST(RtfValues, EscapingKeepsTypedTextAsText) {
    EXPECT_EQ(rtfEscape("a\\b{c}"), "a\\\\b\\{c\\}");
    EXPECT_EQ(rtfEscape("}{\\rtf1"), "\\}\\{\\\\rtf1");
    EXPECT_EQ(rtfEscape("Яя"_w), "\\'df\\'ff");
    // Escaping comes before the line breaks, so " \par " itself is not escaped.
    EXPECT_EQ(rtfEscape("x\r\ny\nz\rw"), "x \\par y \\par z \\par w");
    // Control bytes such as 0x01 are written as hex escapes too, so none reaches the document raw.
    EXPECT_EQ(rtfEscape(std::string("t\x01", 2)), "t\\'01");
    // Each '%' becomes `\'25`, so typed text can never spell the journal's "%%%" marker (see
    // ATypedMarkerIsTextAndEveryRunKeepsOneRow).
    EXPECT_EQ(rtfEscape("%%% 50%"), "\\'25\\'25\\'25 50\\'25");
}

TEST(RtfValues, InsertedValuesAreNotScannedAgain) {
    const Values values = {{"SURNAME", " RESULT"}, {"RESULT", " 5"}, {"TIMER", "on"}, {"TIMETEST", " 25"}};
    // Traced: SURNAME becomes " RESULT", and that inserted text is left alone. The template's own
    // RESULT becomes " 5", TIMETEST " 25" and TIMER "on". DOPA has no value and stays as written.
    EXPECT_EQ(fillPlaceholders("SURNAME/RESULT/TIMETEST/TIMER/DOPA", values), " RESULT/ 5/ 25/on/DOPA");
}

TEST(RtfValues, NoPlaceholderNameHoldsAnother) {
    // One pass gives what replacing the names one after the other gives only while no name contains another.
    const RunResult r = run(1, 1, 0);
    // Collects every value a document, a question row and a section row can fill. The pairwise
    // check below then covers all names together.
    Values all = documentValues(r, "", 0);
    for (const auto& v : questionValues(r.questions[0])) {
        all.push_back(v);
    }
    for (const auto& v : sectionValues(r, r.ASECTIONSEL[0])) {
        all.push_back(v);
    }
    for (const auto& a : all) {
        for (const auto& b : all) {
            // A name is allowed to match itself; every other pair must not contain one another.
            EXPECT_TRUE(a.first == b.first || b.first.find(a.first) == std::string_view::npos)
                << a.first << " in " << b.first;
        }
    }
}

TEST(RtfValues, TableCut) {
    TableCut cut;
    // Cuts at the first and second marker. The head ends before the first marker and the foot
    // starts after the second. The row here has lost the `\par` that followed the opening marker
    // and gained a trailing blank.
    ASSERT_TRUE(cutTable("H\\par TABLEA\\par R NUMTEST\\par TABLEA\\par F", "TABLEA", cut));
    EXPECT_EQ(cut.head, "H\\par ");
    EXPECT_EQ(cut.row, " R NUMTEST\\par  ");
    EXPECT_EQ(cut.foot, "\\par F");
    ASSERT_TRUE(cutTable("H TABLEA F", "TABLEA", cut)); // one marker: the row is one blank
    EXPECT_EQ(cut.row, " ");
    // No marker at all is the only case that returns false.
    EXPECT_FALSE(cutTable("no table", "TABLEA", cut));
}

// Each value has a fixed width. QUEALL, QUETRUE and TIMETEST take 4 places, BALLT 5, ALLOWATT 3
// and PERCENT 6 with one decimal. Times keep hours and minutes only.
TEST(ProtocolValues, WidthsAndFormats) {
    const RunResult seven = run(7, 5, 1);
    const Values doc = documentValues(seven, "Хорошо"_w, 14);
    // 5 right of 7 is 71.428…%, rounded to one decimal and padded to six places.
    EXPECT_EQ(valueOf(doc, "PERCENT"), "  71.4");
    EXPECT_EQ(valueOf(doc, "QUEALL"), "   7");
    EXPECT_EQ(valueOf(doc, "QUETRUE"), "   5");
    EXPECT_EQ(valueOf(doc, "QUEFALSE"), "   1");
    EXPECT_EQ(valueOf(doc, "QUEMISSED"), "   1");
    EXPECT_EQ(valueOf(doc, "BALLT"), "   14");
    EXPECT_EQ(valueOf(doc, "TIMETEST"), "  25");
    // "09:05:10" loses its seconds and gains a leading blank.
    EXPECT_EQ(valueOf(doc, "TIMESTART"), " 09:05");
    EXPECT_EQ(valueOf(doc, "TIMEEND"), " 09:30");
    EXPECT_EQ(valueOf(doc, "DATETEST"), "13.12.2026");
    EXPECT_EQ(valueOf(doc, "TODAY"), "13.12.2026");
    // The section reads as number, dot, escaped name, with a blank before and after.
    EXPECT_EQ(valueOf(doc, "SECTION"), " 1." + rtfEscape("Механика"_w) + " ");
    EXPECT_EQ(valueOf(doc, "RESULT"), " " + rtfEscape("Хорошо"_w));
    EXPECT_EQ(valueOf(doc, "ALLOWATT"), "  1");
    // TIMER and MIXER come from the run's own settings, which `run` leaves untouched.
    EXPECT_EQ(valueOf(doc, "TIMER"), " " + rtfEscape("Отключено"_w));
    EXPECT_EQ(valueOf(doc, "MIXER"), " " + rtfEscape("По номерам в тесте"_w));
    // 2 of 3 gives 66.666…, rounding up to 66.7. 3 of 3 fills all six places as " 100.0".
    EXPECT_EQ(valueOf(documentValues(run(3, 2, 0), "", 0), "PERCENT"), "  66.7");
    EXPECT_EQ(valueOf(documentValues(run(3, 3, 0), "", 0), "PERCENT"), " 100.0");
    // With no questions at all, the percentage is 0.0 rather than a division by zero.
    EXPECT_EQ(valueOf(documentValues(run(0, 0, 0), "", 0), "PERCENT"), "   0.0");

    // Both questions are unanswered; only the second opened its hint. So HINTCNT is 1, and HINTUS
    // differs between the two questions.
    RunResult none = run(2, 0, 0);
    none.questions[1].HINT_ = 1;
    EXPECT_EQ(valueOf(documentValues(none, "", 0), "QUETRUE"), "   0");
    EXPECT_EQ(valueOf(documentValues(none, "", 0), "HINTCNT"), "   1");
    // An unanswered question's answer word is all blanks, as wide as the other answer words.
    EXPECT_EQ(valueOf(questionValues(none.questions[0]), "TYPEANS"), "        ");
    EXPECT_EQ(valueOf(questionValues(none.questions[0]), "HINTUS"), " " + rtfEscape("Нет"_w));
    EXPECT_EQ(valueOf(questionValues(none.questions[1]), "HINTUS"), " " + rtfEscape("Да"_w));

    Question q = question(12, 1, 12, 2, "  Первая строка\r\nвторая {x}  "_w);
    EXPECT_EQ(valueOf(questionValues(q), "BALLQ"), "  12");
    q.Q_BALL = 5;
    EXPECT_EQ(valueOf(questionValues(q), "BALLQ"), "   5");
    // NUMTEST is the bare number, not padded, unlike BALLQ.
    EXPECT_EQ(valueOf(questionValues(q), "NUMTEST"), "12");
    // The question text is trimmed at both ends, escaped, and each line break becomes " \par ".
    EXPECT_EQ(valueOf(questionValues(q), "TEXTQUE"),
              rtfEscape("Первая строка"_w) + " \\par " + rtfEscape("вторая"_w) + " \\{x\\}");
}

// TABLEA repeats its row for each question and TABLES for each section, each copy ending in
// "\r\n". SECTTIME adds the seconds of the section's questions: 5 + 0 for Механика and 40 for
// Оптика. SECTPERC is 1 right of 2, giving 50.0.
TEST(StandardProtocol, RowsSwitchAndSections) {
    RunResult r = run(3, 1, 1);
    r.ASECTIONSEL.push_back(section(2, "Оптика"_w));
    r.questions[2].Q_SECT = 2;
    r.questions[2].TIMER_Q = 40;
    r.questions[0].TIMER_Q = 5;
    const std::string tmpl = "{\\rtf1 SURNAME\\par TABLEA\\par NUMTHEME:TYPEANS:BALLQ\\par TABLEA\\par "
                             "TABLES\\par SECTNAME SECTQUE SECTTRUE SECTPERC SECTTIME\\par TABLES\\par END DOPA}";
    // The third argument, 2, is the points shown as BALLT. This template does not use it.
    const std::string out = fillStandardProtocol(r, "", 2, tmpl);
    const std::string expected = "{\\rtf1 " + rtfEscape(" Иванов Иван"_w) + "\\par  1:" + rtfEscape("Верно   "_w) +
                                 ":   2\\par  \r\n 2:" + rtfEscape("Неверно "_w) +
                                 ":   2\\par  \r\n 3:        :   2"
                                 "\\par  \r\n\\par  " +
                                 rtfEscape("Механика"_w) + "   2   1  50.0 5\\par  \r\n " + rtfEscape("Оптика"_w) +
                                 "   1   0   0.0 40\\par  \r\n\\par END DOPA}";
    EXPECT_EQ(out, expected);

    // PRTONLYF is deleted and lists only the questions not answered right; so does the setting.
    const std::string only = fillStandardProtocol(r, "", 2, "PRTONLYFTABLEA NUMTHEME TABLEA");
    // Question 1 was answered right, so only questions 2 and 3 get a row.
    EXPECT_EQ(only, "  2  \r\n  3  \r\n");
    r.PRTONLYF = true;
    EXPECT_EQ(fillStandardProtocol(r, "", 2, "TABLEA NUMTHEME TABLEA"), "  2  \r\n  3  \r\n");

    // Without TABLEA: filled, no rows; with one TABLEA: a blank and a line break per question.
    EXPECT_EQ(fillStandardProtocol(r, "", 2, "QUEALL|NUMTHEME"), "   3|NUMTHEME");
    r.PRTONLYF = false;
    // One marker leaves a one-blank row, and each of the three questions adds it plus "\r\n".
    EXPECT_EQ(fillStandardProtocol(r, "", 2, "<TABLEA>"), "< \r\n \r\n \r\n>");
}

TEST(StandardProtocol, FilesAreNumberedAndNeverOverwritten) {
    // The template "SURNAME PERCENT" fills to " Иванов Иван" followed by a blank and "  71.4".
    Docs d("SURNAME PERCENT");
    // Messages the code would show during this scope are gathered in `dialogs.messages` for the
    // checks at the end.
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    RunResult r = run(7, 5, 0);
    // A protocol file is named after the person with "_N.rtf", N being the first number from 1
    // whose file is not yet there.
    const auto first = CREATEEXEDOC(r, "", 10, "STD", d.setup);
    const auto second = CREATEEXEDOC(r, "", 10, "STD", d.setup);
    ASSERT_TRUE(first.written && second.written);
    EXPECT_EQ(first.path, d.setup.PATHDOC / "Иванов Иван_1.rtf");
    EXPECT_EQ(second.path, d.setup.PATHDOC / "Иванов Иван_2.rtf");
    EXPECT_EQ(slurp(first.path), rtfEscape(" Иванов Иван"_w) + "   71.4");

    // Past 99 the numbers go on; an earlier protocol is never overwritten.
    r.FIO = "Petrov";
    for (int n = 1; n <= 99; ++n) {
        spit(d.setup.PATHDOC / ("Petrov_" + std::to_string(n) + ".rtf"), "kept");
    }
    // Numbers 1 to 99 are taken, so the search carries on to 100 instead of stopping or
    // overwriting.
    EXPECT_EQ(CREATEEXEDOC(r, "", 10, "STD", d.setup).path, d.setup.PATHDOC / "Petrov_100.rtf");
    EXPECT_EQ(slurp(d.setup.PATHDOC / "Petrov_99.rtf"), "kept");

    // Read-only protocols; the next run still finds a new number.
    r.P_READ = true;
    const auto readOnly = CREATEEXEDOC(r, "", 10, "STD", d.setup);
    EXPECT_EQ(readOnly.path, d.setup.PATHDOC / "Petrov_101.rtf");
    // P_READ makes the written protocol read-only.
    struct stat st {};
    ASSERT_EQ(::stat(readOnly.path.c_str(), &st), 0);
    // 0222 masks the owner, group and other write bits; all must be clear.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // A read-only file still counts as taken, so the next protocol takes 102.
    EXPECT_EQ(CREATEEXEDOC(r, "", 10, "STD", d.setup).path, d.setup.PATHDOC / "Petrov_102.rtf");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(StandardProtocol, HostileNamesStayInsideTheFolder) {
    // Brackets around SURNAME show exactly where the filled name starts and ends in the written
    // text.
    Docs d("[SURNAME]");
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    struct Case {
        std::string fio;
        std::string file;
    };
    std::string hundredYa;
    for (int i = 0; i < 100; ++i) {
        hundredYa += "Я";
    }
    const std::vector<Case> cases = {
        {"</b><script>x</script>", "__b__script_x__script__1.rtf"},
        {"..\\..\\x", "___.._x_1.rtf"},
        {"a/b", "a_b_1.rtf"},
        {"}{\\rtf1", "}{_rtf1_1.rtf"},
        {"..", "___1.rtf"},
        {"Имя с точкой. "_w, "Имя с точкой_1.rtf"},
        {std::string(300, '\xDF'), hundredYa + "_1.rtf"}, // 300 "Я" are 600 bytes: cut at a character boundary
    };
    for (const auto& c : cases) {
        RunResult r = run(1, 1, 0);
        r.FIO = c.fio;
        const auto out = CREATEEXEDOC(r, "", 2, "STD", d.setup);
        ASSERT_TRUE(out.written) << c.file;
        // Whatever the name holds, the file lands directly in PATHDOC and never in a folder above
        // or below it.
        EXPECT_EQ(out.path.parent_path(), d.setup.PATHDOC);
        EXPECT_EQ(out.path.filename().string(), c.file);
        // The text keeps the name as typed, made safe for RTF.
        EXPECT_EQ(slurp(out.path), "[ " + rtfEscape(kv::core::alltrim(c.fio)) + "]");
    }
    EXPECT_EQ(slurp(d.setup.PATHDOC / "}{_rtf1_1.rtf"), "[ \\}\\{\\\\rtf1]");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(StandardProtocol, FailuresAreShownAndWriteNothing) {
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    {
        Docs d; // no template embedded: no empty protocol
        const auto out = CREATEEXEDOC(run(1, 1, 0), "", 2, "STD", d.setup);
        EXPECT_FALSE(out.written);
        // The folder is there but stays empty: no protocol file is left behind.
        EXPECT_TRUE(fs::is_empty(d.setup.PATHDOC));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // A failure shows exactly one message, starting with its fixed heading and a line break.
        EXPECT_EQ(dialogs.messages[0].rfind("Протокол не записан:\r\n"_w, 0), 0u);
    }
    {
        Docs d("SURNAME"); // the protocol folder cannot be made: a file stands in the way
        spit(d.tmp.path() / "file", "x");
        // Making DOCUM under a plain file fails. The message carries the folder's path and the
        // system's error text.
        d.setup.PATHDOC = d.tmp.path() / "file" / "DOCUM";
        dialogs.messages.clear();
        const auto out = CREATEEXEDOC(run(1, 1, 0), "", 2, "STD", d.setup);
        EXPECT_FALSE(out.written);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_NE(dialogs.messages[0].find(d.setup.PATHDOC.string()), std::string::npos) << dialogs.messages[0];
        EXPECT_NE(dialogs.messages[0].find("Not a directory"), std::string::npos) << dialogs.messages[0];
    }
}

// Two "TST" runs share one journal file. It has one RTF header, one end marker and one closing
// brace, and a row for each run, in order, before the marker.
TEST(Journal, TwoRunsUnderOneHeadAndFoot) {
    Docs d;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    RunResult first = run(10, 7, 2);
    RunResult second = run(10, 3, 0);
    second.FIO = "Петров Пётр"_w;
    ASSERT_TRUE(CREATEEXEDOC(first, "Хорошо"_w, 14, "TST", d.setup).written);
    ASSERT_TRUE(CREATEEXEDOC(second, "Плохо"_w, 6, "TST", d.setup).written);
    const std::string journal = slurp(d.setup.PATHDOC / "Physics_1.rtf");
    // The header of the form appears once, so the second run added only a row and did not add a
    // second document.
    EXPECT_EQ(occurrences(journal, "\\rtf1"), 1u);
    EXPECT_EQ(occurrences(journal, "Kvarton-QZ"), 1u);
    EXPECT_EQ(occurrences(journal, "%%%"), 1u);
    // Three rows: the journal's heading row and one for each run.
    EXPECT_EQ(occurrences(journal, "\\row"), 3u); // the heading row and two runs
    const auto a = journal.find(rtfEscape(" Иванов Иван"_w));
    const auto b = journal.find(rtfEscape(" Петров Пётр"_w));
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, journal.find("%%%"));
    // The first run answered 7 of 10 right, giving PERCENT "  70.0".
    EXPECT_NE(journal.find("  70.0"), std::string::npos);
    EXPECT_NE(journal.find(rtfEscape(" Физика"_w)), std::string::npos); // the head's NAMETEST
    EXPECT_EQ(journal.substr(journal.size() - 1), "}");
    // No placeholder is left unfilled in the journal.
    EXPECT_EQ(journal.find("SURNAME"), std::string::npos);

    // A journal edited by hand that lost its marker stays as it is; the results table still gets its row.
    const std::string edited = kv::core::replaceAll(journal, "%%%", "");
    spit(d.setup.PATHDOC / "Physics_1.rtf", edited);
    // Without the marker there is nowhere to insert a row. The write is refused silently and the
    // file stays byte for byte as edited.
    const auto lost = CREATEEXEDOC(first, "", 14, "TST", d.setup);
    EXPECT_FALSE(lost.written);
    EXPECT_EQ(slurp(d.setup.PATHDOC / "Physics_1.rtf"), edited);
    // The results table is a separate file, so losing the journal's marker does not stop it.
    EXPECT_TRUE(CREATEEXEDOC(first, "", 14, "CSV", d.setup).written);
    EXPECT_TRUE(dialogs.messages.empty());

    // A journal that cannot be read is reported and left alone.
    fs::remove(d.setup.PATHDOC / "Physics_1.rtf");
    // A folder under the journal's name cannot be read as a file, and this case, unlike the lost
    // marker, is reported.
    fs::create_directory(d.setup.PATHDOC / "Physics_1.rtf");
    EXPECT_FALSE(CREATEEXEDOC(first, "", 14, "TST", d.setup).written);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].rfind("Журнал тестирования не записан:\r\n"_w, 0), 0u);
}

TEST(ResultsTable, FieldsAreSafeForSpreadsheets) {
    // Values starting with =, +, - or @ get a leading apostrophe, so a spreadsheet shows them as
    // text. Values holding ';', a quote or a line break are wrapped in quotes, with inner quotes
    // doubled. A comma is left bare because ';' separates the fields.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"a,b", "a,b"},
        {"a;b", "\"a;b\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        // The input is printed on failure, so the failing case is named.
        EXPECT_EQ(csvField(in), out) << in;
    }
}

TEST(ResultsTable, OneRowPerRunAfterTheHeading) {
    Docs d;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    RunResult r = run(7, 5, 1);
    // The run key is taken as given and ends each row.
    r.runKey = "20261213-093059-0000abcd";
    // Starting with '=' makes this get an apostrophe. It holds no ';', so it is not quoted.
    r.FIO = "=cmd|' /C calc'!A0";
    r.GROUP = "Группа; 1"_w;
    r.questions[0].HINT_ = 1;
    // The first write makes the file with its heading; the second only appends a row.
    ASSERT_TRUE(CREATEEXEDOC(r, "Хорошо"_w, 10, "CSV", d.setup).written);
    r.FIO = "Сидоров"_w;
    ASSERT_TRUE(CREATEEXEDOC(r, "Хорошо"_w, 10, "CSV", d.setup).written);
    const std::string csv = slurp(d.setup.PATHDOC / "Physics_1.csv");
    // Percent uses a decimal comma (71,4), sections read "1.Механика", and the hint count is 1
    // from the first question.
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "Дата;Начало;Окончание;Группа;Должность;Фамилия Имя Отчество;Тест;Разделы;Вопросов;Верно;Неверно;"
                   "Без ответа;Баллы;Процент;Оценка;Подсказки;Ключ прогона\r\n"
                   "13.12.2026;09:05:10;09:30:59;\"Группа; 1\";студент;'=cmd|' /C calc'!A0;Физика;1.Механика;7;5;1;1;"
                   "10;71,4;Хорошо;1;20261213-093059-0000abcd\r\n"
                   "13.12.2026;09:05:10;09:30:59;\"Группа; 1\";студент;Сидоров;Физика;1.Механика;7;5;1;1;10;71,4;"
                   "Хорошо;1;20261213-093059-0000abcd\r\n");
}

TEST(AnswersTable, EveryQuestionOfTheRunBesideItsResultsRow) {
    Docs d;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    RunResult r = run(3, 1, 1);
    r.runKey = "20261213-093059-0000abcd";
    r.GROUP = "ПИ;21"_w;
    // The answer type codes " ", "N" and "S" appear in the table as "выбор", "число" and "текст".
    r.questions[0].A_TYPE = " ";
    r.questions[0].FACT_ANS = "0110";
    r.questions[0].lastAnswer = "0110";
    r.questions[0].ATT_Q = 1;
    r.questions[0].TIMER_Q = 42;
    r.questions[0].HINT_ = 1;
    r.questions[1].A_TYPE = "N";
    // FACT_ANS keeps every attempt, but the table shows only `lastAnswer`. There "-5" gets an
    // apostrophe for its leading '-'.
    r.questions[1].FACT_ANS = "3-4--5"; // three attempts: 3, 4 and -5
    r.questions[1].lastAnswer = "-5";
    r.questions[1].ATT_Q = 3;
    r.questions[1].TIMER_Q = 7;
    r.questions[2].A_TYPE = "S";
    ASSERT_TRUE(CREATEEXEDOC(r, "", 2, "CSV", d.setup).written);
    r.runKey = "20261213-093100-0000abce";
    r.FIO = "Петров \"Пётр\""_w;
    // The second run keeps only its first question, so it adds a single row under its own key.
    r.questions.resize(1);
    ASSERT_TRUE(CREATEEXEDOC(r, "", 2, "CSV", d.setup).written);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(answersTablePath(d.setup), d.setup.PATHDOC / "Physics_1-answers.csv");
    const std::string csv = slurp(d.setup.PATHDOC / "Physics_1-answers.csv");
    // Points received are the question's 2 for a right answer and 0 otherwise. An unanswered
    // question shows 0 attempts, 0 seconds and an empty answer.
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Ключ прогона;Дата;Группа;Фамилия Имя Отчество;Тест;Раздел;Название раздела;Вопрос;Тип ответа;"
              "Результат;Попыток;Секунд;Подсказка;Баллов за вопрос;Баллов получено;Ответ\r\n"
              "20261213-093059-0000abcd;13.12.2026;\"ПИ;21\";Иванов Иван;Физика;1;Механика;1;выбор;верно;1;42;да;2;"
              "2;0110\r\n"
              "20261213-093059-0000abcd;13.12.2026;\"ПИ;21\";Иванов Иван;Физика;1;Механика;2;число;неверно;3;7;нет;"
              "2;0;'-5\r\n"
              "20261213-093059-0000abcd;13.12.2026;\"ПИ;21\";Иванов Иван;Физика;1;Механика;3;текст;нет ответа;0;0;"
              "нет;2;0;\r\n"
              "20261213-093100-0000abce;13.12.2026;\"ПИ;21\";\"Петров \"\"Пётр\"\"\";Физика;1;Механика;1;выбор;"
              "верно;1;42;да;2;2;0110\r\n");
}

TEST(AnswersTable, AFailedWriteIsReportedAndTheResultsRowStays) {
    Docs d;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    // A folder under the answers table's name makes that one write fail.
    fs::create_directories(d.setup.PATHDOC / "Physics_1-answers.csv"); // a folder where the table should be
    const auto out = CREATEEXEDOC(run(2, 1, 0), "", 2, "CSV", d.setup);
    // `written` still holds because the results table row was written; only the answers table
    // failed.
    EXPECT_TRUE(out.written);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].rfind("Таблица ответов не записана:\r\n"_w, 0), 0u);
}

TEST(AnswersTable, RunKeysDifferAndSayWhen) {
    // Two keys made from the same date and time must still differ.
    const std::string a = newRunKey({2026, 12, 13}, "09:30:59");
    const std::string b = newRunKey({2026, 12, 13}, "09:30:59");
    EXPECT_EQ(a.rfind("20261213-093059-", 0), 0u);
    // "YYYYMMDD-HHMMSS-" is 16 characters, and 8 more follow, giving 24.
    EXPECT_EQ(a.size(), 24u);
    EXPECT_NE(a, b);
}

TEST(Journal, ATypedMarkerIsTextAndEveryRunKeepsOneRow) {
    Docs d;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    // A name that is exactly the marker, and one ending in '%', must not make a second marker or
    // end the journal early.
    const std::string names[] = {"Первый"_w, "%%%", "Третий 100%"_w};
    for (const std::string& name : names) {
        RunResult r = run(10, 7, 2);
        r.FIO = name;
        r.GROUP = "%%";
        // The group "%%" and the grade "100%" also carry '%' into the row.
        ASSERT_TRUE(CREATEEXEDOC(r, "100%", 14, "TST", d.setup).written) << name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
    const std::string journal = slurp(d.setup.PATHDOC / "Physics_1.rtf");
    EXPECT_EQ(occurrences(journal, "%%%"), 1u);
    EXPECT_EQ(occurrences(journal, "\\row"), 4u); // the heading row and three runs
    std::size_t last = 0;
    for (const std::string& name : names) {
        // Each cell is the escaped name with its leading blank, followed by `\cell`. Each such
        // cell must occur once.
        const std::string cell = rtfEscape(" " + name) + "\\cell";
        EXPECT_EQ(occurrences(journal, cell), 1u) << name;
        EXPECT_LT(last, journal.find(cell)) << name; // in the order of the runs
        last = journal.find(cell);
    }
    EXPECT_LT(last, journal.find("%%%"));
}

TEST(Journal, TwoProgramsFinishingAtOnceLoseNoRow) {
    Docs d;
    fs::create_directories(d.setup.PATHDOC);
    // The embedded journal form is used so that both processes start from the same template.
    const std::string tmpl = journalTemplate();
    ASSERT_NE(tmpl.find("TABLEA"), std::string::npos);
    d.setup.journalTemplate = tmpl;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        // Each child process writes 100 runs to the journal and to the results table, at the same
        // time as its sibling.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            kv::core::CollectingDialogs quiet;
            kv::core::DialogsScope scope(quiet);
            RunResult r = run(3, 2, 1);
            int failed = 0;
            // Each failed write adds one to `failed`; `_exit` then hands the outcome to the parent
            // as the exit status, without the child running the test framework's exit handlers.
            for (int i = 0; i < 100; ++i) {
                r.FIO = "P" + std::to_string(p) + "-" + std::to_string(i);
                failed += CREATEEXEDOC(r, "", 4, "TST", d.setup).written ? 0 : 1;
                failed += CREATEEXEDOC(r, "", 4, "CSV", d.setup).written ? 0 : 1;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that crashed or saw any failed write fails the test here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string journal = slurp(d.setup.PATHDOC / "Physics_1.rtf");
    // 200 journal rows plus the heading row: neither process overwrote the other's rows.
    EXPECT_EQ(occurrences(journal, "\\row"), 201u); // the heading row and 200 runs
    EXPECT_EQ(occurrences(journal, "%%%"), 1u);
    const std::string csv = slurp(d.setup.PATHDOC / "Physics_1.csv");
    EXPECT_EQ(occurrences(csv, "\r\n"), 201u); // the heading and 200 runs
    const std::string answers = slurp(d.setup.PATHDOC / "Physics_1-answers.csv");
    // Every run has 3 questions, so 600 answer rows plus the heading.
    EXPECT_EQ(occurrences(answers, "\r\n"), 601u); // the heading and 3 rows for each of 200 runs
    for (int p = 0; p < 2; ++p) {
        // Samples the names numbered 0, 33, 66 and 99 from each process.
        for (int i = 0; i < 100; i += 33) {
            const std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
            EXPECT_EQ(occurrences(journal, " " + name + "\\cell"), 1u) << name;
            EXPECT_EQ(occurrences(csv, ";" + name + ";"), 1u) << name;
        }
    }
    // No temporary file is left behind: none has the mark of the writer's temporary names (".NAME.kvpart-XXXXXX",
    // as one made here shows).
    const std::string mark = ".kvpart-";
    kv::testsupport::TempDir probeFolder;
    // A writer opened here shows the real temporary-name prefix, so the check below searches for
    // the actual mark.
    kv::core::AtomicFile probe;
    ASSERT_TRUE(probe.open(probeFolder.path(), "Physics_1.rtf"));
    ASSERT_EQ(probe.tempPath().filename().string().rfind(".Physics_1.rtf" + mark, 0), 0u) << probe.tempPath();
    for (const auto& e : fs::directory_iterator(d.setup.PATHDOC)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(mark), std::string::npos) << e.path();
    }
}

// LibreOffice opens the journal and a protocol written for hostile names and shows every name as typed.
TEST(OfficeReadsTheDocuments, NamesShowAsTyped) {
    // `command -v` fails when `soffice` is not on the path, and the test is skipped rather than
    // failed.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    Docs d("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 [SURNAME]:TABLEA\\par "
           "<TEXTQUE>\\par TABLEA\\par END}");
    // Drops the brackets so that the protocol text reads " name:" right after the form's own text.
    d.setup.standardTemplate = kv::core::replaceAll(*d.setup.standardTemplate, "[SURNAME]", "SURNAME");
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    const std::vector<std::string> names = {
        "</b><script>x</script>", "..\\..\\x", "a/b", "}{\\rtf1", "Щука Ёж"_w, "%%% 50%"};
    std::vector<fs::path> protocols;
    for (const auto& name : names) {
        RunResult r = run(1, 1, 0);
        r.FIO = name;
        // The question text starts with RTF control characters as well, so escaping in TEXTQUE is
        // checked too.
        r.questions[0].Q_TXT = "}{\\b " + name;
        protocols.push_back(CREATEEXEDOC(r, "", 2, "STD", d.setup).path);
        ASSERT_TRUE(CREATEEXEDOC(r, "", 2, "TST", d.setup).written);
    }
    const fs::path out = d.tmp.path() / "out";
    // A separate profile folder inside the temporary folder keeps the converter away from the
    // user's own settings. The `timeout` of 300 seconds stops a hung conversion.
    std::string command = "cd '" + d.tmp.path().string() + "' && timeout 300 soffice -env:UserInstallation=file://" +
                          (d.tmp.path() / "profile").string() +
                          " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir out DOCUM/Physics_1.rtf";
    for (const auto& p : protocols) {
        command += " 'DOCUM/" + p.filename().string() + "'";
    }
    // One command converts the journal and every protocol to UTF-8 text in "out".
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    const std::string journal = slurp(out / "Physics_1.txt");
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The converted text is UTF-8, so the expected name is converted the same way before
        // searching.
        const std::string typed = kv::core::toUtf8(names[i]);
        EXPECT_NE(journal.find(typed), std::string::npos) << typed;
        const std::string protocol = slurp(out / textName(protocols[i]));
        EXPECT_NE(protocol.find(" " + typed + ":"), std::string::npos) << protocol;
        // The braces and backslash typed into the question must show as plain characters between
        // the angle brackets.
        EXPECT_NE(protocol.find("<}{\\b " + typed + ">"), std::string::npos) << protocol;
        EXPECT_NE(protocol.find("END"), std::string::npos) << protocol;
    }
}

TEST(Journal, ABusyFolderIsReportedAndWritesNothing) {
    Docs d("SURNAME");
    // A 50 ms wait keeps each refused write short.
    d.setup.lockWait = std::chrono::milliseconds(50);
    fs::create_directories(d.setup.PATHDOC);
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    // Holding the folder lock here stands for another program that is writing.
    const FolderLock other(d.setup.PATHDOC, kLockWait); // another program holds the folder
    ASSERT_TRUE(other.held());
    for (const char* kind : {"STD", "TST", "CSV"}) {
        EXPECT_FALSE(CREATEEXEDOC(run(1, 1, 0), "", 2, kind, d.setup).written) << kind;
    }
    // One message for each of the three kinds. None of them waits forever or writes past the lock.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_NE(dialogs.messages[1].find(kv::core::fromUtf8("папка занята другой программой")), std::string::npos);
    // Only the lock file is in the folder: no protocol, journal or table was started.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.setup.PATHDOC), fs::directory_iterator()), 1); // the lock file
}

namespace {

// A run of two sections as a candidate leaves it: the texts and answers of the questions answered, a hint
// opened, the last question left unanswered.
RunResult twoSectionRun() {
    // Questions 1–3 are right, 4 is wrong and 5 is unanswered. The first three are put in section
    // 1 and the last two in section 2.
    RunResult r = run(5, 3, 1);
    r.ASECTIONSEL.push_back(section(2, "Оптика"_w));
    const char* texts[] = {"Какова единица силы в СИ?", "Чему равно ускорение свободного падения?",
                           "Расставьте виды энергии по порядку", "Какой цвет имеет наибольшую длину волны?", ""};
    const char* answers[] = {"Ньютон", "9.8", "2-1-3", "Синий", ""};
    for (std::size_t i = 0; i < r.questions.size(); ++i) {
        Question& q = r.questions[i];
        q.Q_SECT = i < 3 ? 1 : 2;
        q.Q_TXT = kv::core::fromUtf8(texts[i]);
        q.FACT_ANS = kv::core::fromUtf8(answers[i]);
        // An unanswered question counts no attempts; every other question counts one.
        q.ATT_Q = q.TYPE_OTVET == 0 ? 0 : 1;
    }
    r.questions[2].HINT_ = 1;
    return r;
}

// Drops blanks and line breaks, so that adjacent RTF rows can be found without regard to the text
// between them.
std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

} // namespace

// The protocol form shipped with the examples: every mark in it is known, and the protocol filled from it has a
// row per question and per section that join their heading rows into one table each, no mark left over, and
// its groups closed.
TEST(ShippedProtocolForm, FillsEveryMarkIntoTwoTables) {
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    // Reads the shipped form. Any word it does not know ends up as a message, so an empty list
    // means every mark is known.
    const std::string form = PROTOCOLTEST(std::string(KV_SOURCE_DIR) + "/examples/protocol.rtf");
    ASSERT_FALSE(form.empty());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front(); // no word it does not know

    const RunResult r = twoSectionRun();
    const std::string text = fillStandardProtocol(r, "Хорошо"_w, 6, form);
    // Two heading rows, one row for each of the five questions and one for each of the two
    // sections: 9.
    EXPECT_EQ(occurrences(text, "\\row"), 2u + 5u + 2u); // two heading rows, five questions, two sections
    EXPECT_EQ(occurrences(withoutBlanks(text), "\\row\\trowd"),
              5u + 2u); // every row but a heading follows the one above
    // Every placeholder the program knows must be gone from the filled text.
    for (const auto& mark : knownPlaceholders()) {
        EXPECT_EQ(text.find(mark), std::string::npos) << mark;
    }
    for (const char* shown :
         {"Иванов Иван", "Оптика", "Ньютон", "Какой цвет имеет наибольшую длину волны?", "Хорошо"}) {
        EXPECT_NE(text.find(rtfEscape(kv::core::fromUtf8(shown))), std::string::npos) << shown;
    }
    // Counts brace depth, skipping the character after each backslash so that escaped braces do
    // not count. It stops as soon as the depth goes below zero.
    int depth = 0;
    for (std::size_t i = 0; i < text.size() && depth >= 0; ++i) {
        if (text[i] == '\\') {
            ++i;
        } else {
            depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        }
    }
    EXPECT_EQ(depth, 0);
}

// Not a check: a protocol written from the shipped form for a person to look at, copied into KV_SCREENSHOTS.
TEST(ShippedProtocolForm, Screenshot) {
    // Runs only when KV_SCREENSHOTS names a folder.
    const char* folder = std::getenv("KV_SCREENSHOTS");
    if (!folder) {
        GTEST_SKIP() << "pictures only on request";
    }
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    Docs d(PROTOCOLTEST(std::string(KV_SOURCE_DIR) + "/examples/protocol.rtf"));
    const WriteOutcome out = CREATEEXEDOC(twoSectionRun(), "Хорошо"_w, 6, "STD", d.setup);
    ASSERT_TRUE(out.written) << out.error;
    // Replaces any earlier picture under the same name.
    fs::copy_file(out.path, fs::path(folder) / "protocol.rtf", fs::copy_options::overwrite_existing);
}

// Not a check: the journal of three runs for a person to look at, copied into KV_SCREENSHOTS when it is set.
TEST(Journal, Screenshot) {
    const char* folder = std::getenv("KV_SCREENSHOTS");
    if (!folder) {
        GTEST_SKIP() << "pictures only on request";
    }
    Docs d;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    // Three runs with different scores, times and grades give the journal three distinct rows to
    // look at.
    RunResult first = run(10, 9, 1);
    RunResult second = run(10, 6, 3);
    second.FIO = "Петров Пётр"_w;
    second.TIME1 = "09:31:40";
    second.TIME2 = "09:52:05";
    RunResult third = run(10, 3, 5);
    third.FIO = "Сидорова Анна"_w;
    third.TIME1 = "09:53:12";
    third.TIME2 = "10:15:47";
    ASSERT_TRUE(CREATEEXEDOC(first, "Отлично"_w, 18, "TST", d.setup).written);
    ASSERT_TRUE(CREATEEXEDOC(second, "Хорошо"_w, 12, "TST", d.setup).written);
    ASSERT_TRUE(CREATEEXEDOC(third, "Нужно повторить материал"_w, 6, "TST", d.setup).written);
    fs::copy_file(d.setup.PATHDOC / "Physics_1.rtf", fs::path(folder) / "journal.rtf",
                  fs::copy_options::overwrite_existing);
}
