/*
 * Validates a converted test document and builds the payload of a test archive. CONTRTEST resets
 * the log CLOG and the item list AZIP, checks the header, the grading rule, the section list and
 * that the [QUE] markers pair up, then hands the questions to VERIFYQUE. VERIFYQUE logs each
 * question's errors, counts the questions of each section and collects media paths. When nothing
 * failed, packPayload compresses and masks the question index and the content (style, questions,
 * grading block). CONTRTEST adds both to AZIP after the named pictures and writes everything with
 * CREATEARHFILE. The log goes to testlog.txt once the questions were reached.
 */
#include "authoring/validation.h"

#include "authoring/markup.h"
#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/archive.h"
#include "formats/bzip2.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kv::authoring {

using core::Number;
using core::SectionRecord;

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kWebPage = "https://kvarton.org";
// Divider written after the log header and again before the section count summary.
const std::string kRule(50, '-');

// Adds one error line to the log; some messages end with a line break of their own.
class QuestionLog {
public:
    // Each message starts on a fresh line after the error prefix, and ownLineBreak adds a CR LF
    // after it; any_ lets the caller tell whether this question logged anything at all.
    void error(std::string_view message, bool ownLineBreak = false) {
        std::string& log = core::state().CLOG;
        log += kCrLf;
        log += " Ошибка! "_w;
        log += message;
        if (ownLineBreak) {
            log += kCrLf;
        }
        any_ = true;
    }
    bool any() const { return any_; }

private:
    bool any_ = false;
};

// Messages and allowed formats for one kind of media block; missing and badFormat are prefixes to
// which the file name is appended.
struct MediaKind {
    std::string_view missing;
    std::string_view badFormat;
    std::string_view formats;
};

// Checks one media file of a question; a file that passes joins the archive items once.
void checkMedia(std::string_view name, const MediaKind& kind, QuestionLog& log) {
    if (name.empty()) {
        return;
    }
    // A character the code page lacks comes out of the document as a numeric character reference: such a
    // name cannot be stored in the test, whose names are Windows-1251.
    if (name.find("&#") != std::string_view::npos) {
        log.error(" Имя файла содержит символ, которого нет в кодировке Windows-1251: "_w + std::string(name));
        return;
    }
    const std::string& folder = core::state().projectFolder;
    // A name with a path separator, or "." or "..", is reported as missing rather than resolved,
    // so only files lying directly in the project folder are accepted.
    const bool plainName = name.find_first_of("/\\") == std::string_view::npos && name != "." && name != "..";
    const std::string path = folder + core::platformName(name);
    if (!plainName || !core::fileExists(path)) {
        log.error(std::string(kind.missing) + std::string(name));
        return;
    }
    if (!mediaFormatAllowed(name, kind.formats)) {
        log.error(std::string(kind.badFormat) + std::string(name));
        return;
    }
    // The width is counted in bytes, which for a Windows-1251 name equals characters.
    if (name.size() > kMediaNameWidth) {
        log.error(" Имя файла длиннее 30 символов "_w + std::string(name));
        return;
    }
    // AZIP keeps full paths; a file used by several questions, such as one plan on questions 2 and
    // 5, is listed once.
    auto& items = core::state().AZIP;
    if (std::find(items.begin(), items.end(), path) == items.end()) {
        items.push_back(path);
    }
}

const MediaKind kSound{" Отсутствует файл звука "_w, " Формат звука только WAV MP3 MID "_w, kSoundFormats};
const MediaKind kPlan{" Отсутствует файл изображения плана "_w, " Формат изображения плана только GIF JPG PNG"_w,
                      kPlanFormats};
const MediaKind kClip{" Отсутствует файл видеоклипа"_w, " Формат видеоклипа только MP4 "_w, kClipFormats};

// The field separator of the question index must not occur inside a field; a name stored in the archive must not
// hold the separators of its entry table either.
constexpr std::string_view kIndexSeparators = "|";
constexpr std::string_view kMediaNameSeparators = "|#^";

// Logs one error per separator character present, not per occurrence: "a|b|c#" checked against
// "|#^" gives two errors.
void checkSeparators(std::string_view value, std::string_view separators, std::string_view what, QuestionLog& log) {
    for (const char c : separators) {
        if (value.find(c) != std::string_view::npos) {
            log.error(" Недопустимый символ \""_w + std::string(1, c) + "\" в "_w + std::string(what));
        }
    }
}

// Writes the whole of CLOG to testlog.txt in PATHAPP through an atomic replace; the result is not
// checked, so a log that cannot be written stops nothing.
void writeLog() {
    core::writeFileAtomic(core::fsPath(core::state().PATHAPP + core::separator() + "testlog.txt"), core::state().CLOG);
}

// Picture files of the converted document that its text names, in name order.
std::vector<std::string> namedPictures(std::string_view htmlDoc) {
    std::vector<std::string> names;
    std::error_code ec;
    const auto folder = core::fsPath(core::state().PATHTMP + "tw.files");
    // Listing stops quietly at the first error, so a missing tw.files folder yields an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            names.push_back(core::fromFsPath(it->path().filename()));
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    for (const auto& name : names) {
        // A name with no Windows-1251 form is skipped, as is one the document text never mentions.
        const std::optional<std::string> text = core::cp1251Name(name);
        if (text && htmlDoc.find(*text) != std::string_view::npos) {
            paths.push_back(core::state().PATHTMP + "tw.files" + core::separator() + name);
        }
    }
    return paths;
}

} // namespace

std::optional<std::string> indexLine(const IndexLine& line) {
    // Points, wave, plan and clip carry a trailing space, so an absent media file still gives a
    // non-empty field; an empty answer makes the whole result nothing. Example: number 3, section
    // 2, third in its section, 5 points, type 'T', answer "abc", no media gives "3|2|3|5 |T|abc| |
    // | |" when writeNumber writes plain integers.
    const std::string fields[] = {
        std::to_string(line.number),
        core::writeNumber(line.section),
        std::to_string(line.numberInSection),
        core::writeNumber(line.points) + " ",
        std::string(1, line.type),
        line.answer,
        line.wave + " ",
        line.plan + " ",
        line.clip + " ",
    };
    std::string out;
    for (const std::string& field : fields) {
        if (field.empty()) {
            return std::nullopt;
        }
        out += field;
        out += '|';
    }
    return out;
}

std::string resultBlock(const GradingRule& rule) {
    return "[RESULT]" + rule.text() + "[RESULT]" + std::string(kCrLf);
}

std::optional<GradingRule> VERIFYRESULT(std::string_view htmlDoc) {
    GradingRule rule = readGradingRule(htmlDoc);
    if (!rule.ok()) {
        core::MSGMY(rule.error);
        return std::nullopt;
    }
    return rule;
}

std::optional<std::vector<SectionRecord>> VERIFYSECTION(std::string_view htmlDoc) {
    SectionList list = readSections(htmlDoc);
    if (!list.ok()) {
        core::MSGMY(list.error);
        return std::nullopt;
    }
    return std::move(list.sections);
}

std::optional<std::string> VERIFYQUE(std::string_view htmlDoc, int queCount, std::vector<SectionRecord>& sections,
                                     std::string& queIndex) {
    std::string& log = core::state().CLOG;
    const std::vector<std::string> questions = splitQuestions(htmlDoc);
    std::string questionsText;
    bool anyError = false;
    for (int k = 1; k <= queCount; ++k) {
        // A number beyond the questions splitQuestions found is taken as empty, so each of the
        // queCount numbers gets a log line and a missing one is reported.
        const std::string& que = k <= static_cast<int>(questions.size()) ? questions[k - 1] : std::string();
        log += kCrLf;
        log += "    Вопрос N "_w + std::to_string(k);
        QuestionLog qlog;
        const std::string wave = EXTRTAGHTML("[WAVE]", que, kCleaned);
        const std::string plan = EXTRTAGHTML("[PLAN]", que, kCleaned);
        const std::string detail = EXTRTAGHTML("[DETAIL]", que, kCleaned);
        const std::string clip = EXTRTAGHTML("[CLIP]", que, kCleaned);

        // An empty question, unparsable details or an unknown section skip the remaining checks
        // and add neither an index line nor question text.
        if (que.empty()) {
            qlog.error(" Отсутствует вопрос"_w, true);
            anyError = true;
            continue;
        }
        const Details details = parseDetails(detail);
        if (!details.ok()) {
            qlog.error(details.problem.text, details.problem.ownLineBreak);
            anyError = true;
            continue;
        }
        // findSection returns a pointer into sections, so the increment below updates the caller's
        // list.
        SectionRecord* section = findSection(sections, details.section.value);
        if (section == nullptr) {
            qlog.error("Отсутствует раздел N "_w + core::writeNumber(details.section));
            anyError = true;
            continue;
        }

        const Answer answer = splitAnswer(details.answer);
        for (const Problem& p : checkAnswer(answer, plan)) {
            qlog.error(p.text, p.ownLineBreak);
        }
        const std::string answerText = indexAnswer(answer);
        checkSeparators(answerText, kIndexSeparators, "ответе"_w, qlog);

        // The test is on the raw question text, so any occurrence of the word WAVE with an empty
        // [WAVE] block is reported.
        if (que.find("WAVE") != std::string::npos && wave.empty()) {
            qlog.error(" Отсутствует [WAVE]"_w, true);
        }
        checkMedia(wave, kSound, qlog);
        checkMedia(plan, kPlan, qlog);
        checkMedia(clip, kClip, qlog);
        for (const std::string* name : {&wave, &plan, &clip}) {
            checkSeparators(*name, kMediaNameSeparators, "имени файла "_w + *name, qlog);
        }

        // Counted before the line is built so numberInSection is 1-based within the section: the
        // first question of section 2 gets 1, the next one 2. The count rises even when this
        // question logged errors.
        ++section->found;
        const std::optional<std::string> line =
            indexLine({k, details.section, section->found, details.points, answer.type, answerText, wave, plan, clip});
        if (line) {
            queIndex += *line + std::string(kCrLf);
        } else if (!qlog.any()) {
            qlog.error("Отсутствует информация об ответе"_w);
        }

        // The question goes into the text even with logged errors; the whole result is dropped at
        // the end when anyError is set.
        std::string html = que;
        if (html.find("[HINT]") != std::string::npos) {
            html = TRANSHINT(html);
        }
        html = DELTAGQUE(html);
        // Each question is wrapped in its own numbered tag, e.g. [QUE3]...[QUE3] followed by CR
        // LF.
        const std::string tag = "[QUE" + std::to_string(k) + "]";
        questionsText += tag + html + tag + std::string(kCrLf);
        anyError = anyError || qlog.any();
    }
    // Drops the CR LF after the last index line; an empty index is left as it is.
    if (queIndex.size() >= 2) {
        queIndex.resize(queIndex.size() - 2);
    }
    // The description block, taken raw from the document, is put in front of all questions.
    questionsText =
        "[DESCR] " + EXTRTAGHTML("[DESCR]", htmlDoc, kRaw) + "[DESCR] " + std::string(kCrLf) + questionsText;

    log += kCrLf;
    log += kRule;
    // Each section whose declared count differs from the questions found is an error, e.g. count
    // 10 with 8 found logs "10 <> 8".
    for (const auto& s : sections) {
        if (s.count.value != s.found) {
            QuestionLog slog;
            slog.error(" Раздел N"_w + core::writeNumber(s.number) + " Количество вопросов "_w +
                       core::writeNumber(s.count) + " <> " + std::to_string(s.found));
            anyError = true;
        }
    }
    if (anyError) {
        return std::nullopt;
    }
    return questionsText;
}

std::string archiveComment(std::string_view testName, const std::vector<SectionRecord>& sections) {
    const auto& g = core::state();
    // Shape: name:app=version=format!! followed by number:name:count:select:minutes* for each
    // section.
    std::string comment = std::string(testName) + ":" + g.CNAMEAPP + "=" + g.CVER + "=" + g.FORMATTEST + "!!";
    for (const auto& s : sections) {
        comment += core::writeNumber(s.number) + ":" + s.name + ":" + core::writeNumber(s.count) + ":" +
                   core::writeNumber(s.select) + ":" + core::writeNumber(s.minutes) + "*";
    }
    return comment;
}

std::optional<std::string> packPayload(std::string_view data, std::string_view mark26, std::string_view mark0) {
    const formats::BzResult packed = formats::bzCompress(data);
    // A non-zero code from bzCompress is a failure, and the code is put into the message.
    if (packed.code != 0) {
        core::MSGMY("Ошибка сжатия данных теста (код "_w + std::to_string(packed.code) + "). Тест не создан."_w);
        return std::nullopt;
    }
    std::string masked = formats::MASKBINDATA(packed.data, mark26, mark0);
    // The markers are plain text: compressed data that happens to hold one would come back altered.
    if (formats::UNMASKBINDATA(masked, mark26, mark0) != packed.data) {
        core::MSGMY("Ошибка упаковки теста: сжатые данные содержат служебную метку. Измените текст теста "
                    "(например, добавьте пробел) и повторите."_w);
        return std::nullopt;
    }
    return masked;
}

bool CONTRTEST(std::string_view styleHtml, std::string_view htmlDoc, std::string_view note) {
    core::GlobalState& g = core::state();
    // VERIFYRESULT shows its own message at once, before the log is reset, but its result is only
    // tested after the header check.
    const std::optional<GradingRule> grading = VERIFYRESULT(htmlDoc);
    const std::size_t queTags = countOf(htmlDoc, "[QUE]");
    // Each question has an opening and a closing [QUE], so 6 markers mean 3 questions; an odd
    // count is rejected below before VERIFYQUE runs.
    const int queCount = static_cast<int>(queTags / 2);
    const std::string testName = readTestName(htmlDoc);

    // Cleared first so items from an earlier run are not packed again; checkMedia appends to it
    // during VERIFYQUE.
    g.AZIP.clear();
    const std::string crlf(kCrLf);
    g.CLOG = g.CNAMEAPP + " v" + g.CVER + "  " + std::string(kWebPage) + crlf + crlf + "Тест: "_w + testName + crlf +
             "Файл проекта: "_w + core::pathText(g.CFILETEST) + crlf + "Дата: "_w + core::formatDate(core::today()) +
             " Время: "_w + core::nowTime() + crlf + (note.empty() ? std::string() : std::string(note) + crlf) + kRule +
             crlf;

    // Errors found before the questions are shown with MSGMY and leave testlog.txt unwritten.
    if (testName.empty()) {
        core::MSGMY("Ошибка секции [HEADER]"_w);
        return false;
    }
    if (!grading) {
        return false;
    }
    std::optional<std::vector<SectionRecord>> sections = VERIFYSECTION(htmlDoc);
    if (!sections) {
        return false;
    }
    if (queTags % 2 != 0) {
        core::MSGMY("Несовпадение количества открывающих и закрывающих - [QUE]"_w);
        return false;
    }
    // The sections are copied into the global state first so VERIFYQUE's found counts end up in
    // ASECTION.
    g.ASECTION = *sections;
    std::string queIndex;
    const std::optional<std::string> htmlTest = VERIFYQUE(htmlDoc, queCount, g.ASECTION, queIndex);
    // Built before the outcome is known; it carries the declared counts, not the found ones.
    const std::string comment = archiveComment(testName, g.ASECTION);
    if (!htmlTest) {
        writeLog();
        return false;
    }
    g.HTMLTEST = *htmlTest;
    // Pictures are appended after the media files and before the two memory items.
    for (auto& picture : namedPictures(htmlDoc)) {
        g.AZIP.push_back(std::move(picture));
    }
    const std::string content = std::string(styleHtml) + g.HTMLTEST + crlf + resultBlock(*grading);
    // The index is packed first and the content only when that succeeded, so at most one packing
    // message is shown.
    const std::optional<std::string> testd = packPayload(queIndex, "%DATA", "%RND0");
    const std::optional<std::string> testc = testd ? packPayload(content, "%QUE0", "%TEST") : std::nullopt;
    if (!testd || !testc) {
        writeLog();
        return false;
    }
    g.AZIP.push_back(formats::memoryItem("testd", *testd));
    g.AZIP.push_back(formats::memoryItem("testc", *testc));
    // The log is written before the archive, so it exists even when the archive cannot be written.
    writeLog();
    // CREATEARHFILE reports success as the string "0"; any other value is a failure.
    if (formats::CREATEARHFILE(g.CFILEZIP, g.AZIP, false, comment) != "0") {
        core::MSGMY("Не удалось записать архив теста:"_w + "\r\n" + core::pathText(g.CFILEZIP));
        return false;
    }
    return true;
}

} // namespace kv::authoring
