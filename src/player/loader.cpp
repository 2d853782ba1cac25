#include "player/loader.h"

#include "authoring/markup.h"
#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "formats/resources.h"
#include "formats/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kv::player {

namespace {

const std::string_view kCannotStart = "Запуск теста невозможен."_w;

std::string failureText(std::string_view reason) {
    return std::string(reason) + "\r\n" + std::string(kCannotStart);
}

LoadResult failed(std::string message) {
    clearLoadedTest();
    LoadResult r;
    r.message = std::move(message);
    return r;
}

// One payload entry read back: unmasked and decompressed. code is the bzip2 result (0 on success).
formats::BzResult readPayloadEntry(std::string_view archive, std::string_view entry,
                                   std::pair<std::string_view, std::string_view> markers) {
    const std::string raw = formats::STRFROMARH(archive, entry);
    return formats::bzDecompress(formats::UNMASKBINDATA(raw, markers.first, markers.second));
}

// The loader's own scratch files are never overwritten by an archive entry of the same name: an entry called
// "Kvarton.pkd" would be written over the archive while it is being read.
bool isReservedName(std::string_view name) {
    return name == kArchiveFile || name == kSettingsFile;
}

// Everything after the resources are in place: archive, settings, question table, content, start page.
LoadResult loadFromArchive(const std::string& archive, bool removeArchive, bool withSettings) {
    auto& g = core::state();

    // Step 3: the comment.
    const ArchiveComment comment = parseArchiveComment(formats::FILEFROMARH(archive));
    std::vector<std::string> entries = formats::LISTFILEARH(archive);
    if (entries.empty()) {
        return failed(failureText("Данные теста повреждены: архив теста не читается."_w));
    }

    // Steps 4 and 5: the two payload entries.
    const formats::BzResult index = readPayloadEntry(archive, kIndexEntry, kIndexMarkers);
    if (index.code != 0) {
        return failed(
            failureText(std::string("Данные теста повреждены: не удаётся распаковать список вопросов (код "_w) +
                        std::to_string(index.code) + ")."));
    }
    const formats::BzResult content = readPayloadEntry(archive, kContentEntry, kContentMarkers);
    if (content.code != 0) {
        return failed(
            failureText(std::string("Данные теста повреждены: не удаётся распаковать содержание теста (код "_w) +
                        std::to_string(content.code) + ")."));
    }

    // Step 6: every other entry into PATHTMP under its own name.
    std::vector<std::string> names;
    for (std::string& name : entries) {
        if (name != kIndexEntry && name != kContentEntry && !isReservedName(name) &&
            std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    formats::ExtractReport report;
    formats::FILEFROMARH(archive, names, false, g.PATHTMP, &report);
    if (removeArchive) {
        core::removeFile(archive);
    }
    LoadResult result;
    for (const std::string& name : names) {
        if (std::find(report.skippedNames.begin(), report.skippedNames.end(), name) != report.skippedNames.end()) {
            continue; // not a plain file name: never written
        }
        if (!core::fileExists(g.PATHTMP + core::platformName(name))) {
            return failed(failureText(std::string("Не удаётся записать файл теста "_w) + name +
                                      std::string(" во временную папку."_w)));
        }
        result.media.push_back(name);
    }

    // Step 7: the settings, which also create the empty question table.
    if (withSettings) {
        if (!formats::TESTSETTING()) {
            return failed({}); // the settings loader has shown its message
        }
    } else {
        core::CREATEDBFTESTMEM();
    }

    // Steps 8 and 9: the question table.
    const std::vector<std::string> lines = splitQuestionLines(index.data);
    g.KOLQUEALL = static_cast<int>(lines.size());
    for (const std::string& line : lines) {
        g.TEST.append(parseQuestionLine(line));
    }

    // Steps 10 and 11: the content and the grades.
    Content parts = splitContent(content.data);
    g.CZAGHTML = g.CHTMLHEAD + parts.styleBlock + g.CHTMLBODY;
    g.TEXTTEST = std::move(parts.TEXTTEST);
    Grades grades = parseGrades(parts.gradeList);
    g.CPROCBALL = std::move(grades.CPROCBALL);
    g.ARESULT = std::move(grades.ARESULT);
    g.NAMETEST = comment.NAMETEST;
    g.CSECTION = comment.CSECTION;

    // Step 12: the start page.
    if (!core::writeFile(g.PATHTMP + std::string(kStartPage), g.CZAGHTML + parts.description + g.CHTMLEND)) {
        return failed(failureText("Не удаётся записать файл теста sh.html во временную папку."_w));
    }
    result.ok = true;
    return result;
}

const std::string_view kNoScratch = "Не удаётся создать временную папку теста."_w;

} // namespace

ArchiveComment parseArchiveComment(std::string_view comment) {
    ArchiveComment out;
    const std::string header = core::tokenPick(comment, 1, "!");
    out.CSECTION = core::tokenPick(comment, 2, "!");
    out.NAMETEST = core::tokenPick(header, 1, ":");
    return out;
}

std::vector<std::string> splitQuestionLines(std::string_view index) {
    if (index.empty()) {
        return {};
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = index.find("\r\n"); at != std::string_view::npos; at = index.find("\r\n", start)) {
        lines.emplace_back(index.substr(start, at - start));
        start = at + 2;
    }
    lines.emplace_back(index.substr(start));
    return lines;
}

core::Question parseQuestionLine(std::string_view line) {
    auto field = [&](int n) { return core::tokenPick(line, n, "|"); };
    auto text = [&](int n) { return std::string(core::rtrim(field(n))); };
    core::Question q;
    q.Q_NUM = static_cast<int>(core::val(field(1)));
    q.Q_SECT = static_cast<int>(core::val(field(2)));
    q.Q_NUMSECT = static_cast<int>(core::val(field(3)));
    q.Q_BALL = static_cast<int>(core::roundHalfAway(core::val(field(4))));
    q.A_TYPE = field(5).substr(0, 1);
    q.A_TRUE = text(6);
    q.F_WAVE = text(7);
    q.F_PLAN = text(8);
    return q;
}

Grades parseGrades(std::string_view gradeList) {
    Grades out;
    if (gradeList.empty()) {
        return out;
    }
    const std::vector<std::string> parts = core::listSplit(gradeList, ":");
    out.CPROCBALL = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        out.ARESULT.emplace_back(core::val(core::tokenPick(parts[i], 1, "=")), core::tokenPick(parts[i], 2, "="));
    }
    return out;
}

Content splitContent(std::string_view content) {
    static constexpr std::string_view kDescr = "[DESCR]";
    Content out;
    out.gradeList = authoring::EXTRTAGHTML("[RESULT]", content, authoring::kCleaned);
    out.gradeList = std::string(core::alltrim(out.gradeList));
    out.styleBlock = core::before(content, kDescr);
    out.description = std::string(core::alltrim(authoring::EXTRTAGHTML(kDescr, content, authoring::kRaw)));
    const auto at = content.find(kDescr);
    const std::size_t from = at == std::string_view::npos ? 1 : at + 2;
    out.TEXTTEST = std::string(content.substr(std::min(from, content.size())));
    return out;
}

std::string questionHtml(std::string_view textTest, int qNum) {
    return authoring::EXTRTAGHTML("[QUE" + std::to_string(qNum) + "]", textTest, authoring::kRaw);
}

LoadResult READTEST(std::string_view module) {
    auto& g = core::state();
    clearLoadedTest();
    if (!core::scratchFolderReady()) {
        return failed(failureText(kNoScratch));
    }
    const std::string archive = g.PATHTMP + std::string(kArchiveFile);
    // Steps 1 and 2: the two resources. A program without them (the authoring tool under another name, say)
    // carries no test.
    if (formats::RESTOFILE(module, "TEST", "IMG", archive) != 0 ||
        formats::RESTOFILE(module, "TPTL", "SETT", g.PATHTMP + std::string(kSettingsFile)) != 0) {
        core::removeFile(archive);
        core::removeFile(g.PATHTMP + std::string(kSettingsFile));
        const std::string name = core::pathText(module.empty() ? g.FILESTART : core::fileNameOf(module));
        return failed(failureText(std::string("Программа "_w) + name + std::string(" не содержит теста."_w)));
    }
    return loadFromArchive(archive, true, true);
}

LoadResult READPACKAGE(std::string_view archivePath) {
    clearLoadedTest();
    if (!core::scratchFolderReady()) {
        return failed(failureText(kNoScratch));
    }
    if (!core::fileExists(archivePath)) {
        return failed(failureText(std::string("Отсутствует файл теста "_w) + core::pathText(archivePath) + "."));
    }
    return loadFromArchive(std::string(archivePath), false, false);
}

void clearLoadedTest() {
    auto& g = core::state();
    g.TEST.create();
    g.SETT = core::DbTable();
    g.NAMETEST.clear();
    g.CSECTION.clear();
    g.KOLQUEALL = 0;
    g.TEXTTEST.clear();
    g.CPROCBALL.clear();
    g.ARESULT.clear();
    g.CZAGHTML.clear();
}

void emptyScratchFolder(std::string_view folder) {
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(core::fsPath(folder), ec)) {
        std::error_code ignored;
        if (!entry.is_directory(ignored) || entry.is_symlink(ignored)) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

} // namespace kv::player
