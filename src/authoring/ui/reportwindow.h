#pragma once
// The analysis of a test "WinReport": the report on the tables of a protocol folder (player::analysisReport) in
// the program's own page view, in a modal window with "Печать в PDF" and "Закрыть".

#include <functional>
#include <string>

namespace kv::authoring::ui {

inline constexpr const char* kWinReport = "WinReport";

// What the report asks of the desktop; empty members take Qt's dialogs. Tests put recorders in their place.
struct ReportServices {
    // Asks for a protocol folder, starting in folder; empty when the author cancelled.
    std::function<std::string(const std::string& folder)> chooseFolder;
    // Asks for the test's results table among several in folder; empty when cancelled.
    std::function<std::string(const std::string& folder)> chooseTable;
    // Asks where to save the PDF, suggesting a file; empty when cancelled.
    std::function<std::string(const std::string& suggested)> choosePdf;
};

// The button's action: asks for a protocol folder ("DOCUM", or the folder of a test program holding one), makes
// the report of its tables (the program beside the folder, when it is there, gives the questions' texts and keys)
// and shows it. A folder without tables or a report that cannot be made is said in the program's message box.
void openReport(const ReportServices& services = {});

// Shows the report page (an HTML file) and returns once the window has been closed.
void showReportWindow(const std::string& page, const std::string& pdfName, const ReportServices& services = {});

} // namespace kv::authoring::ui
