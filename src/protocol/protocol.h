#pragma once
// The documents written when a candidate finishes a run, in the folder "DOCUM" beside the test program:
// - the standard protocol, one new RTF file per run, filled from the template embedded in the test;
// - the testing journal, one RTF file per test program, which gains one table row per run;
// - the results table, one CSV file per test program, which gains one row per run (resultstable.h).
// Writers take the run as plain values and return what happened; CREATEEXEDOC shows a failure in the
// program's message box, with the file and the reason, and the run ends normally either way.

#include "protocol/docfiles.h"
#include "protocol/rtftext.h"
#include "protocol/runresult.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv::protocol {

// Where the documents of a run go and what they are made from.
struct ProtocolSetup {
    std::filesystem::path PATHDOC;   // the folder "DOCUM"; made when missing
    std::filesystem::path FILESTART; // the test program's file: the journal and the results table are named after it
    std::optional<std::string> standardTemplate;    // the template embedded in the test (see embeddedTemplate)
    std::optional<std::string> journalTemplate;     // the journal's template; the built-in "TLOG" when not set
    std::chrono::milliseconds lockWait = kLockWait; // how long to wait for the folder's lock
    std::function<void()> whileWaiting;             // called between tries for the lock (a window repaints)
};

// What a writer did: the file written or meant, and for a file that was not written the reason the user must
// hear (UTF-8). A run that gives no row (a journal without its marker) has neither a file nor a
// reason.
struct WriteOutcome {
    bool written = false;
    std::filesystem::path path;
    std::string error;
    // The results table's writer also adds the run to the answers table: the file and, when it failed, why.
    std::filesystem::path answersPath;
    std::string answersError;
};

// The journal and the results table of a program: its file name without a ".exe" ending, plus ".rtf" or
// ".csv", in PATHDOC.
std::filesystem::path journalPath(const ProtocolSetup& setup);
std::filesystem::path resultsTablePath(const ProtocolSetup& setup);

// The answer-state, order and indication texts of the protocol.
std::string_view AANS(int typeOtvet);
std::string_view AMIX(int qMix);
std::string_view AIND(int qInd);

// The section line "1.Алгебра 2.Геометрия " of the chosen sections.
std::string CSECT(const RunResult& run);
// Right answers x 100 / questions of the run, rounded to one decimal; 0 when the run has no questions.
double NPROC(const RunResult& run);
// Questions of the run whose hint was opened.
int hintCount(const RunResult& run);

// Values of the placeholders, in RTF form, in the order they are looked for.
Values documentValues(const RunResult& run, std::string_view CGRADE, int NPOINTS);
Values questionValues(const core::Question& q);
Values sectionValues(const RunResult& run, const core::SectionRecord& section);

// The standard protocol from a template: "PRTONLYF" deleted (it limits the rows to the questions not answered
// right), the placeholders of the whole document filled, the part between the "TABLEA" markers repeated for
// every listed question and the part between the "TABLES" markers for every chosen section.
std::string fillStandardProtocol(const RunResult& run, std::string_view CGRADE, int NPOINTS, std::string_view tmpl);

// The journal with the run's row: a new journal when existing is not set, else the existing text with the row
// put in front of every "%%%" marker. Not set when the template has no "TABLEA" or the existing journal has no
// marker.
std::optional<std::string> journalWithRun(const RunResult& run, std::string_view CGRADE, int NPOINTS,
                                          std::string_view tmpl, const std::optional<std::string>& existing);

// Writes the standard protocol as PATHDOC / <name>_<n>.rtf, n the first free number from 1 on, the name made
// safe for the file system from the candidate's name.
WriteOutcome PROTOCOLSTD(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup);
// Adds the run to the journal.
WriteOutcome PROTOCOLTST(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup);

// Trims the names of the run, makes PATHDOC (see makeProtocolFolder) and writes the document of kind CKIND: "STD" the
// standard protocol, "TST" the journal, "CSV" the results table. A failure is shown in the program's message box.
WriteOutcome CREATEEXEDOC(RunResult run, std::string_view CGRADE, int NPOINTS, std::string_view CKIND,
                          const ProtocolSetup& setup);

// The template embedded in a test program (resource "PROT"/"TDATA", one bzip2 stream), or not set when the
// program has none or it cannot be read.
std::optional<std::string> embeddedTemplate(std::string_view module);

} // namespace kv::protocol
