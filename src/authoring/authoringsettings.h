#pragma once
// The settings table "TPTL.dbf" of the authoring side: the record that every build copies into its test
// program, kept in the application folder so that the author's last choices persist between runs.

#include <string>

namespace kv::authoring {

// PATHAPP + "TPTL.dbf".
std::string settingsFilePath();

// Loads the settings table into SETT, first creating it when the file is missing: a copy of the settings
// template shipped with the program (beside it, or in ../share/kvarton when installed), else the built-in
// default. A file that cannot be created or is damaged (not a table, no record, a settings field missing) is
// reported with a message; SETT is then left as it was and the result is false.
bool openAuthoringSettings();

// Writes SETT to the settings file (through a temporary file beside it, so that an interrupted write leaves the
// previous file whole). False when it could not be written.
bool saveAuthoringSettings();

} // namespace kv::authoring
