/*
 * Writes the results table as CSV. resultsColumns pairs each heading with a function that gives a
 * run's value. resultsHeading and resultsLine both walk that one list through csvLine, so the
 * heading and every row have the same columns in the same order. appendToTable reads the existing
 * file, or starts a new one with the byte-order mark and the heading, then writes the whole text
 * back. RESULTSROW does this under the folder's lock and then adds the run's answers under the
 * same lock.
 */
#include "protocol/resultstable.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/number.h"
#include "core/text.h"
#include "protocol/answerstable.h"
#include "protocol/docfiles.h"

namespace kv::protocol {

std::string csvField(std::string_view utf8) {
    std::string value(utf8);
    // The apostrophe goes in before the quoting check: "-5" becomes "'-5". "a;b" is put in quotes,
    // and a quote inside a field is doubled.
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@')) {
        value.insert(value.begin(), '\'');
    }
    if (value.find_first_of(std::string{kCsvSeparator} + "\"\r\n") == std::string::npos) {
        return value;
    }
    return '"' + core::replaceAll(value, "\"", "\"\"") + '"';
}

// With one decimal, 77.8 becomes "77,8", which holds no ";" and so stays unquoted.
std::string csvNumber(double value, int decimals) {
    std::string text = core::writeNumber(value, decimals);
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

std::string csvLine(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += kCsvSeparator;
        }
        out += csvField(fields[i]);
    }
    // An empty field list gives a bare CR LF.
    return out + "\r\n";
}

namespace {

std::string utf8(std::string_view cp1251) {
    return core::toUtf8(cp1251);
}

std::string whole(int n) {
    return std::to_string(n);
}

} // namespace

const std::vector<ResultsColumn>& resultsColumns() {
    using R = const ResultsRun&;
    // Run text goes through utf8 as CP1251, while the date, the times and the run key go in
    // unchanged. The list is built once, on first use.
    static const std::vector<ResultsColumn> columns = {
        {"Дата", [](R r) { return core::formatDate(r.run.date); }},
        {"Начало", [](R r) { return r.run.TIME1; }},
        {"Окончание", [](R r) { return r.run.TIME2; }},
        {"Группа", [](R r) { return utf8(r.run.GROUP); }},
        {"Должность", [](R r) { return utf8(r.run.DOLGN); }},
        {"Фамилия Имя Отчество", [](R r) { return utf8(r.run.FIO); }},
        {"Тест", [](R r) { return utf8(r.run.NAMETEST); }},
        {"Разделы", [](R r) { return utf8(core::alltrim(CSECT(r.run))); }},
        {"Вопросов", [](R r) { return whole(r.run.KOLQUETEST); }},
        {"Верно", [](R r) { return whole(r.run.AKOLOTV[2]); }},
        {"Неверно", [](R r) { return whole(r.run.AKOLOTV[1]); }},
        {"Без ответа", [](R r) { return whole(r.run.AKOLOTV[0]); }},
        {"Баллы", [](R r) { return whole(r.NPOINTS); }},
        {"Процент", [](R r) { return csvNumber(NPROC(r.run), 1); }},
        {"Оценка", [](R r) { return utf8(r.CGRADE); }},
        {"Подсказки", [](R r) { return whole(hintCount(r.run)); }},
        {"Ключ прогона", [](R r) { return r.run.runKey; }},
    };
    return columns;
}

std::string resultsHeading() {
    std::vector<std::string> fields;
    for (const auto& c : resultsColumns()) {
        fields.emplace_back(c.heading);
    }
    return csvLine(fields);
}

std::string resultsLine(const RunResult& run, std::string_view CGRADE, int NPOINTS) {
    const ResultsRun r{run, CGRADE, NPOINTS};
    std::vector<std::string> fields;
    for (const auto& c : resultsColumns()) {
        fields.push_back(c.value(r));
    }
    return csvLine(fields);
}

std::string appendToTable(const std::filesystem::path& path, std::string_view heading, std::string_view lines) {
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::string reason;
        if (!readWhole(path, text, reason)) {
            return reason;
        }
        // A last row without a line end gets CR LF, so the new line does not join it.
        if (!text.empty() && text.back() != '\n') {
            text += "\r\n";
        }
    } else {
        // A new file starts with the UTF-8 byte-order mark. An existing file keeps its heading
        // line even if the columns have since changed.
        text = "\xEF\xBB\xBF" + std::string(heading);
    }
    text += lines;
    return writeReplacing(path, text);
}

WriteOutcome RESULTSROW(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup) {
    WriteOutcome out;
    out.path = resultsTablePath(setup);
    // Every table of the folder is changed under this one lock.
    const FolderLock lock(setup.PATHDOC, setup.lockWait, setup.whileWaiting);
    if (!lock.held()) {
        out.error = lock.reason();
        return out;
    }
    out.error = appendToTable(out.path, resultsHeading(), resultsLine(run, CGRADE, NPOINTS));
    out.written = out.error.empty();
    // The run's answers, under the same lock.
    out.answersPath = answersTablePath(setup);
    // The answers are added even when the results line failed; written reflects only the results
    // table.
    out.answersError = appendRunAnswers(run, out.answersPath);
    return out;
}

} // namespace kv::protocol
