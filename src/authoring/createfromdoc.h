#pragma once
// Building a test from the author's document: conversion, summary, validation, then either the test program or
// the export as a sibling product's test file. The authoring window and the command-line tool both drive the
// build through this one routine; what differs between them (how the summary is shown, how the build's
// settings are taken) comes in through AuthoringHooks.

#include "authoring/office.h"
#include "authoring/summary.h"

#include <functional>
#include <string>
#include <string_view>

namespace kv::core {
class DbTable;
}

namespace kv::authoring {

struct AuthoringHooks {
    SummaryPresenter presentSummary;  // null: taken as confirmed
    std::function<void(bool)> busy;   // shows the "processing" label while the document converts
    std::function<void()> pumpEvents; // lets pending window events run
    // Shows the validation log "testlog.txt" (its path) to the author after a build that wrote it; testBuilt
    // tells whether the test was built.
    std::function<void(const std::string& logPath, bool testBuilt)> showLog;
    // A line for the author that needs no answer (a stale lock file passed over); may be null. It also goes into
    // the head of the validation log.
    std::function<void(const std::string& cp1251Line)> note;
    // Copies the window's values into the settings record before it is embedded (CREATESETT).
    std::function<void(core::DbTable& sett, bool templatePresent)> fillSettings;
    std::string protocolTemplate;     // path of the RTF protocol template; empty for none
    bool exportPkd = false;           // export a sibling product's test file instead of a test program
    OfficeListener* office = nullptr; // a running LibreOffice that converts first (null: one-shot conversions)
    // Told the path of the built test program or test file after its success message; may be null.
    std::function<void(const std::string& builtFile)> built{};
};

// Builds from the document docPath. True when a test program was built with every resource, or the test file
// was exported; false otherwise (every reason has been shown).
bool CREATEFROMDOC(std::string_view docPath, const AuthoringHooks& hooks);

// Deletes every file of PATHTMP + "tw.files" and PATHTMP + "tw.html"; the folder itself stays.
void ERASETMP();

} // namespace kv::authoring
