#include "protocol/resultstable.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/number.h"
#include "core/text.h"
#include "protocol/answerstable.h"
#include "protocol/docfiles.h"

#include <vector>

namespace kv::protocol {

std::string csvField(std::string_view utf8) {
    std::string value(utf8);
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@')) {
        value.insert(value.begin(), '\'');
    }
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    return '"' + core::replaceAll(value, "\"", "\"\"") + '"';
}

namespace {

std::string line(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += csvField(fields[i]);
    }
    return out + "\r\n";
}

std::string utf8(std::string_view cp1251) {
    return core::toUtf8(cp1251);
}

} // namespace

std::string resultsHeading() {
    return line({"Дата", "Начало", "Окончание", "Группа", "Должность", "Фамилия Имя Отчество", "Тест", "Разделы",
                 "Вопросов", "Верно", "Неверно", "Без ответа", "Баллы", "Процент", "Оценка", "Подсказки",
                 "Ключ прогона"});
}

std::string resultsLine(const RunResult& run, std::string_view CGRADE, int NPOINTS) {
    return line({core::formatDate(run.date), run.TIME1, run.TIME2, utf8(run.GROUP), utf8(run.DOLGN), utf8(run.FIO),
                 utf8(run.NAMETEST), utf8(core::alltrim(CSECT(run))), std::to_string(run.KOLQUETEST),
                 std::to_string(run.AKOLOTV[2]), std::to_string(run.AKOLOTV[1]), std::to_string(run.AKOLOTV[0]),
                 std::to_string(NPOINTS), core::writeNumber(NPROC(run), 1), utf8(CGRADE),
                 std::to_string(hintCount(run)), run.runKey});
}

WriteOutcome RESULTSROW(const RunResult& run, std::string_view CGRADE, int NPOINTS, const ProtocolSetup& setup) {
    WriteOutcome out;
    out.path = resultsTablePath(setup);
    const FolderLock lock(setup.PATHDOC, setup.lockWait);
    if (!lock.held()) {
        out.error = lock.reason();
        return out;
    }
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(out.path, ec)) {
        std::string reason;
        if (!readWhole(out.path, text, reason)) {
            out.error = reason;
            return out;
        }
        if (!text.empty() && text.back() != '\n') {
            text += "\r\n";
        }
    } else {
        text = "\xEF\xBB\xBF" + resultsHeading();
    }
    text += resultsLine(run, CGRADE, NPOINTS);
    out.error = writeReplacing(out.path, text);
    out.written = out.error.empty();
    // The run's answers, under the same lock.
    out.answersPath = answersTablePath(setup);
    out.answersError = appendRunAnswers(run, out.answersPath);
    return out;
}

} // namespace kv::protocol
