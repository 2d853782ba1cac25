#pragma once
// The authoring window "WinGen": the author picks a test document (or a Pelkorin test file), an optional
// protocol template and the testing parameters, and builds the test program with one button.

#include "authoring/ui/logwindow.h"
#include "authoring/ui/reportwindow.h"

#include <functional>
#include <string>

namespace kv::core {
class DbTable;
}

namespace kv::authoring {
class OfficeListener;
}

namespace kv::authoring::ui {

// What the window asks of the desktop. Empty members take the desktop's own: the default handler of a
// file's type, and Qt's file-open dialog. Tests put recorders in their place.
struct GenWindowServices {
    // Opens a document (the help) with the desktop's default handler.
    std::function<void(const std::string& path)> openDocument;
    // What the validation log window asks of the desktop (logwindow.h).
    LogWindowServices log;
    // Asks for an existing file: the filter's description, its patterns ("*.doc *.docx") and the folder to
    // start in. The chosen path, empty when the author cancelled.
    std::function<std::string(const std::string& description, const std::string& patterns, const std::string& folder)>
        chooseFile;
    // What the analysis of a test asks of the desktop (reportwindow.h).
    ReportServices report;
    // A LibreOffice kept running for the window's conversions; null: each conversion starts its own.
    OfficeListener* office = nullptr;
};

// Sets the authoring state in PATHAPP: the project folder, the output folder PATHRESULT (created when
// missing), the settings table SETT from "TPTL.dbf" (created from the built-in default when missing), the
// chosen files, the working archive CFILEZIP and the authoring palette. False, after a message, when the
// output folder or the settings table cannot be had.
bool prepareAuthoringState();

// Defines "WinGen" with its controls showing the values of SETT. False when the form layer refused it.
bool defineGenWindow(const GenWindowServices& services = {});

// Copies the values of the window's parameter controls into the settings record (CREATESETT); the builder
// itself records whether the build embeds a protocol template.
void CREATESETT(core::DbTable& sett, bool templatePresent);

// The authoring mode: prepares the state, shows "WinGen" as the main window and returns when it is closed.
void CREATETEST();

} // namespace kv::authoring::ui
