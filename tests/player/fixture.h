#pragma once
// Test programs built directly from the storage routines: a payload (question index and content, compressed
// and masked), media files, an archive and a stand-in program file carrying the archive and a settings table
// as resources. Also a private temporary folder.

#include "core/cp1251.h"
#include "core/dbtable.h"
#include "core/fileio.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "formats/dbf.h"
#include "formats/resources.h"
#include "formats/settings.h"
#include "player/loader.h"
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::playertest {

using testsupport::slurp;
using testsupport::spit;
using testsupport::TempDir;

inline std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What a test program carries. Texts are Windows-1251.
struct Fixture {
    std::string comment;
    std::string index;                                      // the question index, uncompressed
    std::string content;                                    // the test content, uncompressed
    std::vector<std::pair<std::string, std::string>> media; // file name, bytes
    std::optional<core::DbTable> settings = formats::defaultSettingsTable();
    // Replaces the packed payload entries when set (for damaged packages).
    std::optional<std::string> rawIndexEntry;
    std::optional<std::string> rawContentEntry;
};

// The test content as the authoring side lays it out.
inline std::string makeContent(const std::string& style, const std::string& descr,
                               const std::vector<std::string>& questions, const std::string& grades) {
    std::string out = style + "[DESCR] " + descr + "[DESCR] \r\n";
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string tag = "[QUE" + std::to_string(i + 1) + "]";
        out += tag + questions[i] + tag + "\r\n";
    }
    out += "\r\n[RESULT]" + grades + "[RESULT]\r\n";
    return out;
}

inline std::string packEntry(const std::string& data, std::pair<std::string_view, std::string_view> markers) {
    const formats::BzResult packed = formats::bzCompress(data);
    return formats::MASKBINDATA(packed.data, markers.first, markers.second);
}

// Writes the archive of the fixture to path; media files are staged in the folder work.
inline void buildArchive(const Fixture& f, const std::string& path, const std::string& work) {
    std::vector<std::string> items;
    for (const auto& [name, bytes] : f.media) {
        const std::string file = work + core::platformName(name); // the file system's name of a stored name
        spit(file, bytes);
        items.push_back(file);
    }
    items.push_back(formats::memoryItem("testd", f.rawIndexEntry.value_or(packEntry(f.index, player::kIndexMarkers))));
    items.push_back(
        formats::memoryItem("testc", f.rawContentEntry.value_or(packEntry(f.content, player::kContentMarkers))));
    formats::CREATEARHFILE(path, items, false, f.comment);
}

// Writes a stand-in program file at path carrying the fixture as resources "TEST"/"IMG" and "TPTL"/"SETT"
// (the latter only when the fixture has settings). rawSettings replaces the settings table's bytes.
inline void buildProgram(const Fixture& f, const std::string& path, const std::string& work,
                         const std::optional<std::string>& rawSettings = std::nullopt) {
    spit(path, "#!/bin/false\nstand-in program image\n");
    const std::string arh = work + "merge";
    buildArchive(f, arh, work);
    formats::FILETORES(path, "TEST", "IMG", arh);
    if (rawSettings) {
        formats::STRINGTORES(path, "TPTL", "SETT", *rawSettings);
    } else if (f.settings) {
        formats::STRINGTORES(path, "TPTL", "SETT", formats::serializeDbf(*f.settings));
    }
}

} // namespace kv::playertest
