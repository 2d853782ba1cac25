/*
 * Builds the answers-table rows of a finished run and adds them to the table file. answersLines
 * turns each question of a RunResult into one line through csvLine, converting the run's
 * Windows-1251 texts to UTF-8 and the type and verdict codes to words, under the heading
 * answersHeading gives. answersTablePath derives the file name from the results table's path, and
 * appendRunAnswers passes heading and lines to appendToTable, skipping a run without questions.
 * The key that newRunKey makes is the first field of each line.
 */
#include "protocol/answerstable.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/number.h"
#include "core/text.h"
#include "protocol/docfiles.h"
#include "protocol/resultstable.h"

#include <cstdio>
#include <random>
#include <vector>

namespace kv::protocol {

namespace {

std::string utf8(std::string_view cp1251) {
    return core::toUtf8(cp1251);
}

// The name of section number of the run, as the candidate saw it (trimmed).
std::string sectionName(const RunResult& run, int number) {
    for (const core::SectionRecord& s : run.ASECTIONSEL) {
        if (static_cast<int>(s.number.value) == number) {
            return std::string(core::alltrim(s.name));
        }
    }
    return {};
}

} // namespace

std::string_view answerTypeWord(std::string_view aType) {
    // Only the first letter counts, in either case; an empty type is read as blank, option choice.
    const char t = aType.empty() ? ' ' : static_cast<char>(core::upperChar(aType[0]));
    switch (t) {
    case ' ':
        return "выбор";
    case 'S':
        return "текст";
    case 'N':
        return "число";
    case 'D':
        return "дата";
    case 'R':
        return "порядок";
    case 'I':
        return "соответствие";
    case 'V':
        return "список";
    case 'Z':
        return "подстановка";
    case 'P':
        return "план";
    default:
        return "?";
    }
}

// Any value other than 1 or 2 reads as not answered.
std::string_view verdictWord(int typeOtvet) {
    switch (typeOtvet) {
    case 2:
        return "верно";
    case 1:
        return "неверно";
    default:
        return "нет ответа";
    }
}

// Only the digits of time are kept, so "14:25:01" gives "142501"; the 32 random bits print as 8
// hexadecimal digits.
std::string newRunKey(const core::Date& date, std::string_view time) {
    std::string hms;
    for (char c : time) {
        if (c >= '0' && c <= '9') {
            hms += c;
        }
    }
    std::random_device device;
    const unsigned random = static_cast<unsigned>(device());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%s-%08x", date.year, date.month, date.day, hms.c_str(), random);
    return buf;
}

std::string answersHeading() {
    return csvLine({"Ключ прогона", "Дата", "Группа", "Фамилия Имя Отчество", "Тест", "Раздел", "Название раздела",
                    "Вопрос", "Тип ответа", "Результат", "Попыток", "Секунд", "Подсказка", "Баллов за вопрос",
                    "Баллов получено", "Ответ"});
}

std::string answersLines(const RunResult& run) {
    std::string out;
    const std::string date = core::formatDate(run.date);
    const std::string group = utf8(run.GROUP);
    const std::string fio = utf8(run.FIO);
    const std::string test = utf8(run.NAMETEST);
    for (const core::Question& q : run.questions) {
        // The answer that decided the verdict: the last attempt's (the record keeps every attempt joined by "-").
        const std::string& answer = q.lastAnswer.empty() && q.ATT_Q <= 1 ? q.FACT_ANS : q.lastAnswer;
        // Points received are the question's points only for a right answer, else 0; an unanswered
        // question leaves the answer field empty.
        out += csvLine({run.runKey, date, group, fio, test, std::to_string(q.Q_SECT), utf8(sectionName(run, q.Q_SECT)),
                        std::to_string(q.Q_NUM), std::string(answerTypeWord(q.A_TYPE)),
                        std::string(verdictWord(q.TYPE_OTVET)), std::to_string(q.ATT_Q), std::to_string(q.TIMER_Q),
                        q.HINT_ != 0 ? "да" : "нет", std::to_string(q.Q_BALL),
                        std::to_string(q.TYPE_OTVET == 2 ? q.Q_BALL : 0),
                        q.TYPE_OTVET == 0 ? std::string() : utf8(core::rtrim(answer))});
    }
    return out;
}

std::filesystem::path answersTablePath(const ProtocolSetup& setup) {
    std::filesystem::path path = resultsTablePath(setup);
    std::string name = path.filename().string();
    // Drops the four characters of ".csv", so "prog.csv" becomes "prog-answers.csv"; the results
    // table's name must end with them.
    name.resize(name.size() - 4); // ".csv"
    return path.replace_filename(name + "-answers.csv");
}

std::string appendRunAnswers(const RunResult& run, const std::filesystem::path& table) {
    // Empty text here means success, so nothing is written and no new table is started.
    if (run.questions.empty()) {
        return {};
    }
    return appendToTable(table, answersHeading(), answersLines(run));
}

} // namespace kv::protocol
