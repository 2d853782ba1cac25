#pragma once
// The command-line tool's "inspect" command: loads a test program (or a ".pkd" container file) as the player
// does, into a scratch folder of its own, and describes what it found.

#include "analysis/analysis.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kv::player {

// path is the UTF-8 path of a test program or of a ".pkd" file (by its extension, any letter case). Prints, in
// UTF-8, the test name, the sections, the settings record with its overrides applied (not for a ".pkd"), one
// line per question, the scoring basis with the grades and the extracted files. Returns 0 on success; 1 after
// printing the reason when the test cannot be loaded. The scratch folder is removed before returning. INI
// overrides are read from "Kvarton.ini" beside the inspected file, as for a test started from its own folder.
int inspectCommand(const std::string& path, std::ostream& out);

// The check of a test's answer key that drives the test window's entry controls (player/ui/entrycheck.h): the
// problem lines (Windows-1251) of the test loaded into the global state, empty when every question passes.
using KeyCheck = std::function<std::vector<std::string>()>;

// "kvarton-cli check": loads the test like inspectCommand and checks its answer key with keys and its name, its
// section names and its media. Prints one line per problem, in UTF-8; returns 0 when there is none, 1 after the
// lines (or after the reason the test cannot be loaded).
int checkCommand(const std::string& path, std::ostream& out, const KeyCheck& keys);

// The problem lines (Windows-1251) of the test loaded into the global state from container file archive, with
// media the files the loader wrote into PATHTMP: the name, section and media lines, then those of keys.
std::vector<std::string> checkLoadedTest(const std::string& archive, const std::vector<std::string>& media,
                                         const KeyCheck& keys);

// The check run after a successful build, inside the building program: the warning to show for the built test
// program or test file at path, empty when all is well (or when it cannot be loaded, which the build has
// reported). The global state the builder uses is left as it was.
std::string checkBuiltTest(const std::string& path, const KeyCheck& keys);

// What the analysis of a test shows of its questions: the test's name, its sections and, per question, the
// answer type, the key and the opening words, loaded like inspectCommand from a test program or a ".pkd" file.
// The loaded parts of the global state are left as they were. False with the reason (UTF-8) when the test
// cannot be loaded.
bool testOutline(const std::string& path, analysis::TestOutline& out, std::string& reason);

// The analysis report of a test's tables in folders (protocol folders or the folders holding them). test is a
// test program or ".pkd" file whose questions the report shows, or empty; table the tables' name, or empty for the
// test's own (or the only one in the folders). On success html holds the page and summary a line for the user;
// else summary holds the reason. Texts are UTF-8.
struct AnalysisReport {
    bool ok = false;
    std::string html;
    std::string summary;
    std::string table; // the name of the tables read
};
AnalysisReport analysisReport(const std::vector<std::string>& folders, const std::string& test, std::string table = {});

// The name the tables of a test are written under: the file name without a ".exe" or ".pkd" ending.
std::string tableName(const std::string& path);

} // namespace kv::player
