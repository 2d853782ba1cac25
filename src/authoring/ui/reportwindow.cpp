/*
 * Drives the analysis report. openReport asks for a protocol folder, starting in the output
 * folder's DOCUM, and finds its results tables. It picks one (the only one, or the author's
 * choice), finds the test program beside the folder and has player::analysisReport build the HTML.
 * The HTML is written to the scratch folder, shown through showReportWindow and removed once the
 * window closes. showReportWindow adds "Печать в PDF", whose action printToPdf asks for a file and
 * prints asynchronously, keeping the button disabled until printing finishes. Empty ReportServices
 * members are filled with the Qt dialogs defined here.
 */
#include "authoring/ui/reportwindow.h"

#include "analysis/analysis.h"
#include "authoring/ui/pagewindow.h"
#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/qtext.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "forms/pageview.h"
#include "player/testreport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QWebEnginePage>

#include <algorithm>
#include <filesystem>

namespace kv::authoring::ui {

namespace {

using namespace kv::forms;
namespace fs = std::filesystem;

std::string chooseFolderWithQt(const std::string& folder) {
    // A cancelled dialog yields an empty QString, which becomes the empty string that callers
    // treat as cancellation.
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), core::toQString("Папка протоколов (DOCUM)"_w), core::pathToQString(folder));
    return chosen.isEmpty() ? std::string() : core::pathFromQString(chosen);
}

std::string chooseTableWithQt(const std::string& folder) {
    const QString filter = core::toQString("Таблица результатов теста"_w) + " (*.csv)";
    const QString chosen =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), core::pathToQString(folder), filter);
    return chosen.isEmpty() ? std::string() : core::pathFromQString(chosen);
}

std::string choosePdfWithQt(const std::string& suggested) {
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                        core::pathToQString(suggested), "PDF (*.pdf)");
    return chosen.isEmpty() ? std::string() : core::pathFromQString(chosen);
}

// Prints the page to a PDF file the author names; the button stays disabled until the file is written.
void printToPdf(const ReportServices& services, const std::string& suggested) {
    PageView* view = pageView(kWinReport, "Browser");
    // The disabled button marks a print in progress, so a second click starts nothing until the
    // handler below re-enables it.
    if (view == nullptr || !GETPROPERTY(kWinReport, "butPdf", "Enabled").toBool()) {
        return;
    }
    SETPROPERTY(kWinReport, "butPdf", "Enabled", false);
    const std::string file = services.choosePdf(suggested);
    // The window may have gone while the dialog was open.
    if (!isWindowDefined(kWinReport) || pageView(kWinReport, "Browser") != view) {
        return;
    }
    if (file.empty()) {
        // On cancel the button comes back at once, since no print was started.
        SETPROPERTY(kWinReport, "butPdf", "Enabled", true);
        return;
    }
    // One single-shot handler per print, owned by the view so it goes with it; it re-enables the
    // button only if the window still exists, then reports the path either way.
    QObject::connect(
        view->page(), &QWebEnginePage::pdfPrintingFinished, view,
        [](const QString& path, bool ok) {
            if (isWindowDefined(kWinReport)) {
                SETPROPERTY(kWinReport, "butPdf", "Enabled", true);
            }
            const std::string where = core::pathText(core::pathFromQString(path));
            MSGMY(ok ? "Отчёт сохранён в файл"_w + "\r\n" + where
                     : "Не удалось сохранить отчёт в файл"_w + "\r\n" + where);
        },
        Qt::SingleShotConnection);
    // A4 portrait with 10-unit margins on each side.
    view->page()->printToPdf(core::pathToQString(file),
                             QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
}

// The test program beside a protocol folder, named after its tables: in the folder that holds "DOCUM".
std::string programBeside(const fs::path& docum, const std::string& table) {
    // Example: ".../T1/DOCUM" with table "quiz" tries ".../T1/quiz", "quiz.exe", then "quiz.pkd";
    // a folder not named DOCUM is searched itself.
    const fs::path home = docum.filename() == "DOCUM" ? docum.parent_path() : docum;
    for (const char* ending : {"", ".exe", ".pkd"}) {
        const fs::path p = home / (table + ending);
        std::error_code ec;
        // The error_code overload makes an unreadable path count as not found instead of throwing.
        if (fs::is_regular_file(p, ec)) {
            return core::fromFsPath(p);
        }
    }
    // No program found gives an empty path, which is still passed to the analysis.
    return {};
}

} // namespace

void showReportWindow(const std::string& page, const std::string& pdfName, const ReportServices& given) {
    // A report window already open makes a second call return at once.
    if (isWindowDefined(kWinReport)) {
        return;
    }
    ReportServices services = given;
    if (!services.choosePdf) {
        services.choosePdf = choosePdfWithQt;
    }
    showPageWindow(
        {.name = kWinReport,
         .title = "Анализ теста - "_w + core::state().CNAMEAPP,
         .preferred = {1000, 760},
         .least = {500, 400},
         .buttonWidth = 140,
         .extra = {{"butPdf", std::string("Печать в PDF"_w), std::string("Сохранить отчёт в файл PDF для печати"_w),
                    [services, pdfName] { printToPdf(services, pdfName); }}}},
        page);
}

void openReport(const ReportServices& given) {
    ReportServices services = given;
    if (!services.chooseFolder) {
        services.chooseFolder = chooseFolderWithQt;
    }
    if (!services.chooseTable) {
        services.chooseTable = chooseTableWithQt;
    }
    const core::GlobalState& g = core::state();
    // Tests are handed out from the output folder, and their protocols gather in its "DOCUM".
    std::string start = g.PATHRESULT.empty() ? g.PATHAPP : g.PATHRESULT;
    if (core::dirExists(start + "DOCUM")) {
        start += "DOCUM";
    }
    const std::string chosen = services.chooseFolder(start);
    if (chosen.empty()) {
        return;
    }
    const fs::path docum = analysis::protocolFolder(core::fsPath(chosen));
    const auto names = analysis::tableNames({docum});
    std::string table;
    if (names.empty()) {
        MSGMY("В папке нет таблиц результатов тестирования:"_w + "\r\n" + core::pathText(core::fromFsPath(docum)));
        return;
    }
    // A single table is taken without asking.
    if (names.size() == 1) {
        table = names.front();
    } else {
        const std::string file = services.chooseTable(core::fromFsPath(docum));
        if (file.empty()) {
            return;
        }
        table = player::tableName(core::fileNameOf(file));
        // Suffixes are stripped in order, ".csv" then "-answers", so "quiz-answers.csv" becomes
        // "quiz"; the length checks keep a bare ".csv" or "-answers" from becoming an empty name.
        if (table.size() > 4 && table.substr(table.size() - 4) == ".csv") {
            table.resize(table.size() - 4);
        }
        if (table.size() > 8 && table.substr(table.size() - 8) == "-answers") {
            table.resize(table.size() - 8);
        }
    }
    const std::string program = programBeside(docum, table);
    // The wait cursor is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const player::AnalysisReport report = player::analysisReport({core::fromFsPath(docum)}, program, table);
    QApplication::restoreOverrideCursor();
    if (!report.ok) {
        MSGMY("Анализ не составлен:"_w + "\r\n" + core::fromUtf8(report.summary));
        return;
    }
    const std::string page = g.PATHTMP + "analysis.html";
    // An unset scratch folder counts as a write failure, so no page is written relative to the
    // working folder.
    if (g.PATHTMP.empty() || !core::writeFileAtomic(core::fsPath(page), report.html)) {
        MSGMY("Не удалось записать отчёт во временную папку"_w);
        return;
    }
    // The suggested PDF sits in the protocol folder, e.g. "quiz-анализ.pdf"; the scratch page is
    // removed only after the modal window closes.
    showReportWindow(page, core::fromFsPath(docum / (table + "-анализ.pdf")), services);
    core::removeFile(page);
}

} // namespace kv::authoring::ui
