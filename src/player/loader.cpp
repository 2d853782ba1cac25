#include "player/loader.h"

#include "authoring/markup.h"
#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/scratchlock.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "formats/resources.h"
#include "formats/settings.h"
#include "player/mediastore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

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

// One payload entry read back: unmasked and decompressed, at most limit bytes. code is the bzip2 result (0 on
// success).
formats::BzResult readPayloadEntry(std::string_view archive, std::string_view entry,
                                   std::pair<std::string_view, std::string_view> markers, std::size_t limit) {
    const std::string raw = formats::STRFROMARH(archive, entry);
    return formats::bzDecompress(formats::UNMASKBINDATA(raw, markers.first, markers.second), limit);
}

// The message for a payload entry that cannot be unpacked: what (the entry as the message names it), and
// either its size limit in MB or the bzip2 code.
std::string unpackFailure(const formats::BzResult& result, std::string_view what, std::size_t limit) {
    if (result.overLimit) {
        return failureText("Данные теста повреждены: "_w + std::string(what) + " больше "_w +
                           std::to_string(limit >> 20) + " МБ."_w);
    }
    return failureText("Данные теста повреждены: не удаётся распаковать "_w + std::string(what) + " (код "_w +
                       std::to_string(result.code) + ").");
}

// The loader's own scratch files are never overwritten by an archive entry of the same name: an entry called
// "Kvarton.pkd" would be written over the archive while it is being read.
bool isReservedName(std::string_view name) {
    return name == kArchiveFile || name == kSettingsFile;
}

// The whole part of a number read from the question index when the question table's field of that name holds
// it (as many digits as the field is wide, one of them taken by a minus sign); nothing when it does not, which
// marks a damaged file.
std::optional<int> fieldNumber(double value, std::string_view fieldName) {
    int width = 0;
    for (const core::DbField& f : core::QuestionTable::structure()) {
        if (f.name == fieldName) {
            width = f.width;
        }
    }
    double top = 1;
    for (int i = 0; i < width; ++i) {
        top *= 10;
    }
    if (!(value <= top - 1 && value >= -(top / 10 - 1))) {
        return std::nullopt; // out of range, or not a number
    }
    return static_cast<int>(value);
}

// Everything after the resources are in place: archive, settings, question table, content, start page.
LoadResult loadFromArchive(const std::string& archive, bool withSettings) {
    auto& g = core::state();

    // Step 3: the comment.
    const ArchiveComment comment = parseArchiveComment(formats::FILEFROMARH(archive));
    const std::vector<formats::ArhEntry> table = formats::entryTableArh(archive);
    std::vector<std::string_view> entries;
    entries.reserve(table.size());
    for (std::size_t i = 1; i < table.size(); ++i) {
        entries.emplace_back(table[i].name);
    }
    if (entries.empty()) {
        return failed(failureText("Данные теста повреждены: архив теста не читается."_w));
    }

    // Steps 4 and 5: the two payload entries.
    const formats::BzResult index = readPayloadEntry(archive, kIndexEntry, kIndexMarkers, kIndexLimit);
    if (index.code != 0) {
        return failed(unpackFailure(index, "список вопросов"_w, kIndexLimit));
    }
    if (!index.data.empty() && authoring::countOf(index.data, "\r\n") >= kMaxQuestionLines) {
        return failed(failureText("Данные теста повреждены: в списке вопросов больше "_w +
                                  std::to_string(kMaxQuestionLines) + " строк."_w));
    }
    formats::BzResult content = readPayloadEntry(archive, kContentEntry, kContentMarkers, kContentLimit);
    if (content.code != 0) {
        return failed(unpackFailure(content, "содержание теста"_w, kContentLimit));
    }

    // Step 6: every other entry is a media file, written into PATHTMP under its own name when first used
    // (player/mediastore.h); the container file stays until the scratch folder is emptied. A name that is not a
    // plain file name is never written.
    LoadResult result;
    std::unordered_set<std::string_view> seen;
    seen.reserve(entries.size());
    for (std::string_view name : entries) {
        if (name != kIndexEntry && name != kContentEntry && !isReservedName(name) && formats::isSafeEntryName(name) &&
            seen.insert(name).second) {
            result.media.emplace_back(name);
        }
    }
    setMediaSource(archive, table, result.media);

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
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto question = parseQuestionLine(lines[i]);
        if (!question) {
            return failed(failureText(
                std::string("Данные теста повреждены: число вне допустимых пределов в списке вопросов, строка "_w) +
                std::to_string(i + 1) + "."));
        }
        g.TEST.append(std::move(*question));
    }

    // Steps 10 and 11: the content and the grades.
    Content parts = splitContent(std::move(content.data));
    if (authoring::countOf(parts.gradeList, ":") > kMaxGrades) {
        return failed(failureText("Данные теста повреждены: в списке оценок больше "_w + std::to_string(kMaxGrades) +
                                  " оценок."_w));
    }
    g.CZAGHTML = g.CHTMLHEAD + parts.styleBlock + g.CHTMLBODY;
    std::string().swap(parts.styleBlock);
    g.TEXTTEST = std::move(parts.TEXTTEST);
    Grades grades = parseGrades(parts.gradeList);
    g.CPROCBALL = std::move(grades.CPROCBALL);
    g.ARESULT = std::move(grades.ARESULT);
    g.NAMETEST = comment.NAMETEST;
    g.CSECTION = comment.CSECTION;

    // Step 12: the start page.
    std::string page;
    page.reserve(g.CZAGHTML.size() + parts.description.size() + g.CHTMLEND.size());
    page.append(g.CZAGHTML).append(parts.description).append(g.CHTMLEND);
    extractMediaOf(parts.description);
    if (!core::writeFile(g.PATHTMP + std::string(kStartPage), page)) {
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

std::optional<core::Question> parseQuestionLine(std::string_view line) {
    auto field = [&](int n) { return core::tokenPick(line, n, "|"); };
    auto text = [&](int n) { return std::string(core::rtrim(field(n))); };
    const auto num = fieldNumber(core::val(field(1)), "Q_NUM");
    const auto sect = fieldNumber(core::val(field(2)), "Q_SECT");
    const auto numSect = fieldNumber(core::val(field(3)), "Q_NUMSECT");
    const auto ball = fieldNumber(core::roundHalfAway(core::val(field(4))), "Q_BALL");
    if (!num || !sect || !numSect || !ball) {
        return std::nullopt;
    }
    core::Question q;
    q.Q_NUM = *num;
    q.Q_SECT = *sect;
    q.Q_NUMSECT = *numSect;
    q.Q_BALL = *ball;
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

Content splitContent(std::string content) {
    static constexpr std::string_view kDescr = "[DESCR]";
    Content out;
    const std::string_view view = content;
    out.gradeList = authoring::EXTRTAGHTML("[RESULT]", view, authoring::kCleaned); // trimmed by the extraction
    out.styleBlock = core::before(view, kDescr);
    out.description = authoring::EXTRTAGHTML(kDescr, view, authoring::kRaw); // trimmed by the extraction
    const auto at = view.find(kDescr);
    const std::size_t from = at == std::string_view::npos ? 1 : at + 2;
    content.erase(0, std::min(from, content.size()));
    out.TEXTTEST = std::move(content);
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
    return loadFromArchive(archive, true);
}

LoadResult READPACKAGE(std::string_view archivePath) {
    clearLoadedTest();
    if (!core::scratchFolderReady()) {
        return failed(failureText(kNoScratch));
    }
    if (!core::fileExists(archivePath)) {
        return failed(failureText(std::string("Отсутствует файл теста "_w) + core::pathText(archivePath) + "."));
    }
    return loadFromArchive(std::string(archivePath), false);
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
    clearMediaSource();
}

void emptyScratchFolder(std::string_view folder) {
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(core::fsPath(folder), ec)) {
        std::error_code ignored;
        if ((!entry.is_directory(ignored) || entry.is_symlink(ignored)) &&
            entry.path().filename() != core::kScratchOwnerFile) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

} // namespace kv::player
