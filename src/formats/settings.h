#pragma once
// The test's settings record: a one-record dBase table carried by every test program. The player loads it
// into the global SETT and applies the overrides that the record allows (command-line letters or the INI
// file "Kvarton.ini" beside the program).

#include "core/dbtable.h"
#include "formats/dbf.h"

#include <optional>
#include <string>
#include <string_view>

namespace kv::formats {

// Field list of the settings table written by the authoring side.
const std::vector<core::DbField>& settingsFields();
// The settings table with one record of default values (the content of the shipped template).
core::DbTable defaultSettingsTable();
// Header date of the shipped template, so that regenerating it gives the same bytes.
inline constexpr DbfDate kTemplateDate{2024, 1, 1};

// Writes the built-in default template (the bytes of resource "TPTL"/"SETT" compiled into the program) to
// path; false when it cannot be written.
bool writeDefaultSettingsTemplate(std::string_view path);

// The run-time rules applied to a loaded settings record: the overrides allowed by CMD_ (2: the letters
// H, N, A, S, T in partest; 3: sections "test", "que", "protocol" of iniText, when there is one), then Q_SEL
// set to 2, Q_REP set to 0 when Q_NEXT is on. The INI key "ONLY_F" of "protocol" sets prtOnlyF.
void applySettingRules(core::DbTable& sett, std::string_view partest, const std::optional<std::string>& iniText,
                       bool& prtOnlyF);

// Creates the empty question table, loads PATHTMP + "tptl.dbf" into SETT, deletes the file, applies the
// rules above with PARTEST and PATHAPP + "Kvarton.ini", and sets ACLR and the screen scale. A missing or
// damaged file shows a message and gives false, with SETT left empty.
bool TESTSETTING();

} // namespace kv::formats
