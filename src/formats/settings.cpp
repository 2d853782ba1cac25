/*
 * Defines the field layout and default record of the test's one-record settings table, and loads
 * that record from the temporary "tptl.dbf" into the global state. TESTSETTING is the entry point:
 * it reads and deletes the file, rejects a table with no live record or with a numeric field
 * outside 0–9, then hands the record to applySettingRules. applySettingRules reads CMD_ to choose
 * where overrides come from (command-line letters or the INI text). It then forces Q_SEL and, when
 * Q_NEXT is on, Q_REP. Finally TESTSETTING picks the colour set from STYLE_ and the screen scale
 * from SIZE_SCR.
 */
#include "formats/settings.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/questiontable.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/ini.h"
#include "formats/resources.h"

#include <array>

namespace kv::formats {

namespace {

// A section and key prefix; a key of the INI file matches when its upper-cased name starts with
// key, so "Q_HINT_1" also counts as Q_HINT.
struct IniKey {
    std::string_view section;
    std::string_view key;
};

// Keys of the INI file in the order of their sections; "ONLY_F" sets PRTONLYF instead of a field.
constexpr std::array<IniKey, 6> kIniKeys = {{
    {"test", "T_STAT"},
    {"test", "T_TIME"},
    {"que", "Q_NEXT"},
    {"que", "Q_AUTO"},
    {"que", "Q_HINT"},
    {"protocol", "ONLY_F"},
}};

// Command-line letters and the settings they switch on, in the order they are tested.
constexpr std::array<std::pair<char, std::string_view>, 5> kLetters = {{
    {'H', "Q_HINT"},
    {'N', "Q_NEXT"},
    {'A', "Q_AUTO"},
    {'S', "T_STAT"},
    {'T', "T_TIME"},
}};

} // namespace

const std::vector<core::DbField>& settingsFields() {
    static const std::vector<core::DbField> fields = {
        {"STYLE_", 'N', 1, 0}, {"SIZE_SCR", 'N', 1, 0}, {"Q_MIX", 'N', 1, 0},    {"Q_IND", 'N', 1, 0},
        {"T_TIME", 'L', 1, 0}, {"Q_REP", 'N', 1, 0},    {"Q_AUTO", 'L', 1, 0},   {"Q_HINT", 'L', 1, 0},
        {"Q_NEXT", 'L', 1, 0}, {"T_STAT", 'L', 1, 0},   {"T_SECT", 'L', 1, 0},   {"P_SSET", 'L', 1, 0},
        {"P_ISET", 'L', 1, 0}, {"CMD_", 'N', 1, 0},     {"TITLE_", 'C', 254, 0}, {"Q_SEL", 'N', 1, 0},
        {"P_READ", 'L', 1, 0},
    };
    return fields;
}

// Record 0 is the only record; every field of settingsFields gets an explicit value here.
core::DbTable defaultSettingsTable() {
    core::DbTable table(settingsFields());
    table.appendBlank();
    table.setN(0, "STYLE_", 1);
    table.setN(0, "SIZE_SCR", 1);
    table.setN(0, "Q_MIX", 2);
    table.setN(0, "Q_IND", 3);
    table.setL(0, "T_TIME", true);
    table.setN(0, "Q_REP", 1);
    table.setL(0, "Q_AUTO", true);
    table.setL(0, "Q_HINT", true);
    table.setL(0, "Q_NEXT", false);
    table.setL(0, "T_STAT", true);
    table.setL(0, "T_SECT", false);
    table.setL(0, "P_SSET", true);
    table.setL(0, "P_ISET", false);
    table.setN(0, "CMD_", 1);
    table.setC(0, "TITLE_", "Тестирование знаний"_w);
    table.setN(0, "Q_SEL", 2);
    table.setL(0, "P_READ", false);
    return table;
}

bool writeDefaultSettingsTemplate(std::string_view path) {
    // Only the copy compiled into the program is used, never a store appended to it; a missing
    // resource or a failed write both give false.
    const auto bytes = builtinResource("TPTL", "SETT");
    return bytes && core::writeFile(path, *bytes);
}

void applySettingRules(core::DbTable& sett, std::string_view partest, const std::optional<std::string>& iniText,
                       bool& prtOnlyF) {
    // CMD_ 2 takes letters, 3 takes the INI file; any other value applies no overrides, but the
    // Q_SEL and Q_REP rules below still run.
    const int cmd = sett.I("CMD_");
    if (cmd == 2 && !partest.empty()) {
        // Upper-casing lets lower-case letters count: partest "hn" switches on Q_HINT and Q_NEXT.
        // Letters only ever switch settings on.
        const std::string letters = core::upper(partest);
        for (const auto& [letter, field] : kLetters) {
            if (letters.find(letter) != std::string::npos) {
                sett.setL(0, field, true);
            }
        }
    } else if (cmd == 3 && iniText) {
        for (const std::string_view section : {"test", "que", "protocol"}) {
            for (const auto& [key, value] : iniSection(*iniText, section)) {
                const std::string upperKey = core::upper(key);
                // Anything but a leading '0' means on: "1", "yes" and an empty value all give
                // true, "0" and "0ff" give false.
                const bool on = value.empty() || value[0] != '0';
                for (const auto& known : kIniKeys) {
                    // Keys are matched per section, so "Q_NEXT" under "test" is ignored; a later
                    // line for the same key overrides an earlier one.
                    if (known.section != section || !core::startsWith(upperKey, known.key)) {
                        continue;
                    }
                    if (known.key == "ONLY_F") {
                        prtOnlyF = on;
                    } else {
                        sett.setL(0, known.key, on);
                    }
                }
            }
        }
    }
    sett.setN(0, "Q_SEL", 2);
    // Runs after the overrides, so a Q_NEXT switched on by the letter N or the INI file also
    // zeroes Q_REP.
    if (sett.L("Q_NEXT")) {
        sett.setN(0, "Q_REP", 0);
    }
}

namespace {
// The settings table as the messages name it: the resource it comes from.
constexpr std::string_view kSettingsTableName = "TPTL.dbf";

// The first numeric setting whose value is not a one-digit number (every value the system writes has one
// digit); empty when all are. Such a value marks a damaged table rather than being turned into an integer.
std::string fieldOutOfRange(const core::DbTable& sett) {
    // Fields of the list that the loaded table lacks are skipped. The negated test also rejects
    // NaN, since every comparison with it is false; 10 or -1 is reported by name.
    for (const core::DbField& field : settingsFields()) {
        if (field.type != 'N' || sett.fieldIndex(field.name) < 0) {
            continue;
        }
        const double value = sett.N(field.name);
        if (!(value >= 0 && value < 10)) {
            return field.name;
        }
    }
    return {};
}
} // namespace

bool TESTSETTING() {
    auto& st = core::state();
    // SETT is emptied before loading so that every failure path returns with SETT empty.
    core::CREATEDBFTESTMEM();
    st.SETT = core::DbTable();

    const std::string file = st.PATHTMP + "tptl.dbf";
    std::string error;
    auto table = readDbf(file, &error);
    // The temporary file is deleted whether or not it could be read.
    core::removeFile(file);
    if (table) {
        table->pack(); // the settings are the first live record
        if (table->recordCount() == 0) {
            error = "в таблице нет записи"_w;
        } else if (const std::string field = fieldOutOfRange(*table); !field.empty()) {
            error = "число вне допустимых пределов в поле "_w + field;
            // Dropping the table makes the check below report this case, with the field name
            // already in error.
            table.reset();
        }
    }
    if (!table || table->recordCount() == 0) {
        core::MSGMY("Файл настроек теста повреждён"_w + "\r\n" + std::string(kSettingsTableName) + ": " + error);
        return false;
    }
    st.SETT = std::move(*table);

    const std::string ini = st.PATHAPP + core::separator() + "Kvarton.ini";
    std::optional<std::string> iniText;
    // The INI file is read only when CMD_ asks for it; an unreadable file leaves iniText empty, so
    // no INI overrides apply.
    if (st.SETT.I("CMD_") == 3 && core::fileExists(ini)) {
        iniText = core::readFile(ini);
    }
    applySettingRules(st.SETT, st.PARTEST, iniText, st.PRTONLYF);

    int style = st.SETT.I("STYLE_");
    // STYLE_ 0, or one larger than the number of colour sets, falls back to the first set; style
    // is 1-based, hence the index style - 1.
    if (style < 1 || style > static_cast<int>(st.ACOLORSTEST.size())) {
        style = 1;
    }
    st.ACLR = st.ACOLORSTEST[static_cast<std::size_t>(style - 1)];
    core::SETSCREEN(st.SETT.I("SIZE_SCR"));
    return true;
}

} // namespace kv::formats
