/*
 * Reads a test's results tables and answers tables (CSV) from one or more folders and builds an
 * Analysis from them: per-run totals, histograms and summaries, per-question facility,
 * discrimination, option shares and common wrong answers, per-section shares and reliability per
 * question set. analyse picks the test and collects its files, then drives Analyser in a fixed
 * order: readResults on every results table, readAnswers pass 1 on every answers table, between,
 * readAnswers pass 2, finish. Pass 1 gathers counts and per-run totals; between ranks runs into
 * thirds and groups runs that got one question set; pass 2 needs those ranks and groups. Rows
 * failing a check are skipped and counted as problems with a reason; runs are matched across
 * tables by their run key.
 */
#include "analysis/analysis.h"

#include "analysis/csvreader.h"
#include "core/fileio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>
#include <unordered_map>

namespace kv::analysis {

namespace fs = std::filesystem;

namespace {

// A row with any field longer than this is skipped as too long.
constexpr std::size_t kMaxField = 4096;
// Question numbers are accepted in 1..9999; qIndex_ is sized by this, so it also bounds the index
// a question number may take.
constexpr int kMaxQuestionNumber = 9999;

// Why a row is skipped.
const std::string kFieldCount = "неверное число полей";
const std::string kTooLong = "слишком длинное поле или строка";
const std::string kOpenQuote = "незакрытые кавычки";
const std::string kOtherTest = "строка другого теста";
const std::string kEdited = "строка изменена вручную: неверные или несогласованные значения";
const std::string kRepeated = "повтор: строка уже прочитана";
const std::string kScattered = "строки прогона не подряд (таблица переставлена или склеена)";

// Strips spaces and tabs at both ends, and also a CR at the end, which a line ending can leave in
// the last field; a leading CR stays.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// A text field as typed: the apostrophe the writer puts before "=", "+", "-" and "@" is taken off.
std::string_view text(std::string_view s) {
    // Only a text of at least two characters loses the apostrophe, so a lone "'" or "'x" comes
    // back unchanged.
    if (s.size() >= 2 && s[0] == '\'' && (s[1] == '=' || s[1] == '+' || s[1] == '-' || s[1] == '@')) {
        s.remove_prefix(1);
    }
    return s;
}

// At most nine digits after an optional "-", so the value stays below 10^9 and fits a long on any
// platform; " -12 " gives -12, "'-3" gives -3, while "-", "+5", "1.0" and an empty field give no
// value.
std::optional<long> wholeNumber(std::string_view s) {
    s = trim(text(s));
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 9) {
        return std::nullopt;
    }
    long v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// A number with a decimal comma or point.
std::optional<double> decimalNumber(std::string_view s) {
    s = trim(s);
    const std::size_t mark = s.find_first_of(".,");
    const auto whole = wholeNumber(s.substr(0, mark));
    if (!whole) {
        return std::nullopt;
    }
    double v = static_cast<double>(*whole);
    if (mark != std::string_view::npos) {
        const std::string_view fraction = s.substr(mark + 1);
        if (fraction.empty() || fraction.size() > 6) {
            return std::nullopt;
        }
        double scale = 0.1;
        for (const char c : fraction) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            v += (s[0] == '-' ? -1 : 1) * (c - '0') * scale;
            scale /= 10;
        }
    }
    return v;
}

// Seconds of "hh:mm:ss".
std::optional<int> clockTime(std::string_view s) {
    s = trim(s);
    if (s.size() != 8 || s[2] != ':' || s[5] != ':') {
        return std::nullopt;
    }
    const auto h = wholeNumber(s.substr(0, 2)), m = wholeNumber(s.substr(3, 2)), sec = wholeNumber(s.substr(6, 2));
    if (!h || !m || !sec || *h > 23 || *m > 59 || *sec > 59) {
        return std::nullopt;
    }
    return static_cast<int>(*h * 3600 + *m * 60 + *sec);
}

// "dd.mm.yyyy" as "yyyymmdd" for sorting; empty when it is not a date.
std::string sortableDate(std::string_view s) {
    s = trim(s);
    if (s.size() != 10 || s[2] != '.' || s[5] != '.') {
        return {};
    }
    return std::string(s.substr(6, 4)) + std::string(s.substr(3, 2)) + std::string(s.substr(0, 2));
}

// Scrambles a question number into 64 bits; a run sums these over its questions (RunAcc::set), so
// runs given the same questions in any order get the same sum.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The columns of a table by their heading; -1 for a column the heading lacks.
template <std::size_t N> struct Columns {
    std::array<int, N> at{};
    std::size_t count = 0;    // fields in the heading
    bool keyAppended = false; // an older heading without the run key, whose later rows end with one

    std::string missing; // the first required column not found
    // When a name appears twice in the heading the first column wins (at[i] < 0); missing is set
    // to the first absent name among the first required entries, and the caller abandons the table
    // when it is set.
    void map(const std::array<const char*, N>& names, const std::vector<std::string_view>& heading,
             std::size_t required) {
        at.fill(-1);
        count = heading.size();
        for (std::size_t c = 0; c < heading.size(); ++c) {
            for (std::size_t i = 0; i < N; ++i) {
                if (trim(heading[c]) == names[i] && at[i] < 0) {
                    at[i] = static_cast<int>(c);
                }
            }
        }
        for (std::size_t i = 0; i < required; ++i) {
            if (at[i] < 0) {
                missing = names[i];
                return;
            }
        }
    }
    // Precondition: f has at least as many fields as the heading, which the callers check before
    // any get.
    std::string_view get(const std::vector<std::string_view>& f, std::size_t i) const {
        return at[i] < 0 ? std::string_view() : f[static_cast<std::size_t>(at[i])];
    }
};

// Results-table columns: the required ones first.
enum R {
    RDate,
    RStart,
    REnd,
    RGroup,
    RName,
    RTest,
    RQuestions,
    RRight,
    RWrong,
    RNone,
    RPoints,
    RPercent,
    RGrade,
    RHints,
    RPosition,
    RSections,
    RKey,
    RCount
};
const std::array<const char*, RCount> kResultsNames = {
    "Дата",    "Начало",      "Окончание", "Группа",    "Фамилия Имя Отчество",
    "Тест",    "Вопросов",    "Верно",     "Неверно",   "Без ответа",
    "Баллы",   "Процент",     "Оценка",    "Подсказки", "Должность",
    "Разделы", "Ключ прогона"};
// Position is the first optional column, so everything before it must be in the heading.
constexpr std::size_t kResultsRequired = RPosition;

// Same contract as R: the 12 entries before ADate (key to answer) are required, while date, group,
// name and section name are optional and only fill runs that have no results row.
enum A {
    AKey,
    ATest,
    ASection,
    AQuestion,
    AType,
    AVerdict,
    AAttempts,
    ASeconds,
    AHint,
    APossible,
    AScored,
    AAnswer,
    ADate,
    AGroup,
    AName,
    ASectionName,
    ACount
};
const std::array<const char*, ACount> kAnswersNames = {
    "Ключ прогона",    "Тест",    "Раздел", "Вопрос",    "Тип ответа",
    "Результат",       "Попыток", "Секунд", "Подсказка", "Баллов за вопрос",
    "Баллов получено", "Ответ",   "Дата",   "Группа",    "Фамилия Имя Отчество",
    "Название раздела"};
constexpr std::size_t kAnswersRequired = ADate;

// A type column holding any other word makes the row count as edited by hand; the first word marks
// option questions, the only ones given per-option shares.
const std::array<const char*, 9> kTypeWords = {"выбор",        "текст",  "число",       "дата", "порядок",
                                               "соответствие", "список", "подстановка", "план"};
bool knownType(std::string_view w) {
    return std::find(kTypeWords.begin(), kTypeWords.end(), w) != kTypeWords.end();
}
// Types whose wrong answers are worth listing.
bool listsWrongAnswers(std::string_view w) {
    return w == "текст" || w == "число" || w == "дата" || w == "список" || w == "подстановка";
}

// Per question, gathered over both passes.
struct QuestionAcc {
    int number = 0, section = 0;
    std::string type, sectionName;
    // asked, right, wrong, unanswered, hints and answered are filled in pass 1; disc, chosen and
    // answeredIn only in pass 2.
    std::size_t asked = 0, right = 0, wrong = 0, unanswered = 0, hints = 0, answered = 0;
    double seconds = 0, attempts = 0, possible = 0, scored = 0;
    std::unordered_map<std::string, std::size_t> wrongAnswers;
    std::size_t otherWrong = 0;
    std::string rightAnswer; // the first right answer read (for an option question, its mask: the key)
    // The longest option mask seen in pass 1, capped at 9; pass 2 sizes chosen to it so masks of
    // any length index safely.
    std::size_t maskLength = 0;
    PairSums disc;
    std::vector<std::array<std::size_t, 3>> chosen; // per option: all, upper third, lower third
    std::array<std::size_t, 3> answeredIn{};        // runs that answered: all, upper third, lower third
};

// Per run, from its answers rows.
struct RunAcc {
    int k = 0, right = 0, scored = 0;
    std::uint64_t set = 0;
    int third = 0;    // 1 upper, -1 lower
    int group = -1;   // reliability group, -1 none
    // Holds the pass number, so a block closed in pass 1 does not count as scattered when pass 2
    // meets its rows again.
    int closedIn = 0; // the pass in which its block of rows ended
};

// A set of runs that got the same questions: per-question counts of right answers and the sum and
// sum of squares of the runs' right counts, from which the spread of totals and alpha are taken.
struct Group {
    std::vector<std::size_t> runs;
    std::unordered_map<int, double> right; // per question number
    std::vector<int> questions;
    double sum = 0, squares = 0;
};

// Both references must outlive the Analyser; a_.runs and acc_ grow together so the same index
// names one run in both, until analyse reorders the runs after finish.
class Analyser {
public:
    Analyser(const ReportOptions& options, Analysis& out) : o_(options), a_(out) {
        // -1 marks a question number not yet seen; the slot holds the question's index in
        // questions_.
        qIndex_.assign(kMaxQuestionNumber + 1, -1);
        if (o_.outline) {
            // With an outline the test name is fixed up front, so rows naming another test are
            // refused from the first row on.
            test_ = o_.outline->name;
            for (const auto& q : o_.outline->questions) {
                if (q.number > 0 && q.number <= kMaxQuestionNumber) {
                    outlineType_[q.number] = q.type;
                }
            }
        }
    }

    void readResults(const std::string& path);
    void readAnswers(const std::string& path, int pass);
    void between();
    void finish();
    std::string testName() const { return test_.value_or(std::string()); }

private:
    // Every problem is counted and tallied by reason, but only the first listedProblems are kept
    // with file and line.
    void problem(const std::string& file, long line, const std::string& reason) {
        ++a_.problemCount;
        ++a_.problemsByReason[reason];
        if (a_.problems.size() < o_.listedProblems) {
            a_.problems.push_back({file, line, reason});
        }
    }
    // One run per key, created in a_.runs and acc_ at once so their indexes stay paired; a key
    // read before, in either table, returns the same run.
    std::size_t runFor(const std::string& key) {
        const auto it = byKey_.find(key);
        if (it != byKey_.end()) {
            return it->second;
        }
        a_.runs.emplace_back();
        a_.runs.back().key = key;
        acc_.emplace_back();
        byKey_.emplace(key, a_.runs.size() - 1);
        return a_.runs.size() - 1;
    }
    // Precondition: number is in 1..kMaxQuestionNumber, which every caller checks before calling.
    QuestionAcc& question(int number) {
        int& i = qIndex_[static_cast<std::size_t>(number)];
        if (i < 0) {
            i = static_cast<int>(questions_.size());
            questions_.emplace_back();
            questions_.back().number = number;
        }
        return questions_[static_cast<std::size_t>(i)];
    }
    // Whether the test name of a row is this test's; the first row read names the test when nothing else did.
    bool sameTest(std::string_view name) {
        // Names are compared after trimming and taking off the writer's apostrophe, so "'=X" in
        // one table matches "=X" in the other.
        name = trim(text(name));
        if (!test_) {
            test_ = std::string(name);
        }
        return name == *test_;
    }

    const ReportOptions& o_;
    Analysis& a_;
    std::optional<std::string> test_;
    std::map<int, std::string> outlineType_;
    std::unordered_map<std::string, std::size_t> byKey_;
    std::vector<RunAcc> acc_;
    std::vector<int> qIndex_;
    std::vector<QuestionAcc> questions_;
    std::vector<Group> groups_;
};

void Analyser::readResults(const std::string& path) {
    // The first record read with an Ok status is the heading; broken records before it are
    // reported without consuming the heading.
    CsvReader reader(path);
    if (!reader.opened()) {
        a_.notes.push_back("Не удалось прочитать файл " + path);
        return;
    }
    a_.files.push_back(path);
    CsvReader::Record rec;
    Columns<RCount> cols;
    bool heading = true;
    while (reader.next(rec)) {
        if (rec.status != CsvReader::Status::Ok) {
            problem(path, rec.line, rec.status == CsvReader::Status::TooLong ? kTooLong : kOpenQuote);
            continue;
        }
        if (heading) {
            heading = false;
            cols.map(kResultsNames, rec.fields, kResultsRequired);
            if (!cols.missing.empty()) {
                // A heading without a required column abandons the whole file, not just a row.
                problem(path, rec.line, "в заголовке нет столбца «" + cols.missing + "»: таблица не прочитана");
                return;
            }
            continue;
        }
        const auto& f = rec.fields;
        // Under a heading with a key column the key is taken from it; under an older heading it
        // stays empty unless the row has one field more.
        std::string_view key = cols.get(f, RKey);
        if (f.size() != cols.count) {
            if (cols.at[RKey] < 0 && f.size() == cols.count + 1) {
                key = f.back(); // a row with the run key under an older heading
            } else {
                problem(path, rec.line, kFieldCount);
                continue;
            }
        }
        if (std::any_of(f.begin(), f.end(), [](std::string_view s) { return s.size() > kMaxField; })) {
            problem(path, rec.line, kTooLong);
            continue;
        }
        if (!sameTest(cols.get(f, RTest))) {
            problem(path, rec.line, kOtherTest);
            continue;
        }
        const auto questions = wholeNumber(cols.get(f, RQuestions)), right = wholeNumber(cols.get(f, RRight)),
                   wrong = wholeNumber(cols.get(f, RWrong)), none = wholeNumber(cols.get(f, RNone)),
                   points = wholeNumber(cols.get(f, RPoints)), hints = wholeNumber(cols.get(f, RHints));
        const auto percent = decimalNumber(cols.get(f, RPercent));
        const auto start = clockTime(cols.get(f, RStart)), end = clockTime(cols.get(f, REnd));
        const std::string date = sortableDate(cols.get(f, RDate));
        // The counts must add up and the percent must agree with right/questions to one decimal:
        // 15 of 20 gives round(750)/10 = 75.0, 1 of 3 gives round(333.3)/10 = 33.3, and any typed
        // value within 0.051 of that passes; with no questions the percent must be 0.
        const bool consistent =
            questions && right && wrong && none && points && hints && percent && start && end && !date.empty() &&
            *questions >= 0 && *right >= 0 && *wrong >= 0 && *none >= 0 && *points >= 0 && *hints >= 0 &&
            *right + *wrong + *none == *questions && *hints <= *questions &&
            std::fabs(*percent - (*questions > 0 ? std::round(1000.0 * *right / *questions) / 10 : 0)) < 0.051;
        if (!consistent) {
            problem(path, rec.line, kEdited);
            continue;
        }
        key = trim(key);
        std::size_t index;
        // A row without a key becomes a run of its own that is never entered in byKey_, so no
        // answers rows can join it.
        if (key.empty()) {
            a_.runs.emplace_back();
            acc_.emplace_back();
            index = a_.runs.size() - 1;
        } else {
            index = runFor(std::string(key));
            // A second results row with a key already read is skipped; the first one stands.
            if (a_.runs[index].inResults) {
                problem(path, rec.line, kRepeated);
                continue;
            }
        }
        Run& r = a_.runs[index];
        r.inResults = true;
        r.date = std::string(trim(cols.get(f, RDate)));
        r.start = std::string(trim(cols.get(f, RStart)));
        r.end = std::string(trim(cols.get(f, REnd)));
        r.group = std::string(text(cols.get(f, RGroup)));
        r.position = std::string(text(cols.get(f, RPosition)));
        r.name = std::string(text(cols.get(f, RName)));
        r.sections = std::string(text(cols.get(f, RSections)));
        r.grade = std::string(text(cols.get(f, RGrade)));
        r.questions = static_cast<int>(*questions);
        r.right = static_cast<int>(*right);
        r.wrong = static_cast<int>(*wrong);
        r.unanswered = static_cast<int>(*none);
        r.points = static_cast<int>(*points);
        r.hints = static_cast<int>(*hints);
        r.percent = *percent;
        // Start 23:50:00 and end 00:10:00 give 600 - 85800 = -85200 seconds, plus 86400 is 1200,
        // so 20 minutes.
        int seconds = *end - *start;
        if (seconds < 0) {
            seconds += 24 * 3600; // a run past midnight
        }
        r.minutes = seconds / 60.0;
    }
}

// Called twice per file: pass 1 collects counts and reports problems, pass 2 repeats the same row
// checks silently and adds what needs the runs' totals from between.
void Analyser::readAnswers(const std::string& path, int pass) {
    CsvReader reader(path);
    if (!reader.opened()) {
        if (pass == 1) {
            a_.notes.push_back("Не удалось прочитать файл " + path);
        }
        return;
    }
    if (pass == 1) {
        a_.files.push_back(path);
    }
    const auto report = [&](long line, const std::string& reason) {
        if (pass == 1) {
            problem(path, line, reason);
        }
    };
    CsvReader::Record rec;
    Columns<ACount> cols;
    bool heading = true;
    // A run's answers rows must lie in one block of consecutive rows; these hold the open block's
    // key, its run and the questions already seen in it.
    std::string current; // the key of the block of rows being read
    std::size_t currentRun = 0;
    std::vector<int> seen; // the questions of the block
    // Records that the run's block ended in this pass; a later row with that key in the same pass
    // is then scattered.
    const auto closeBlock = [&] {
        if (!current.empty()) {
            acc_[currentRun].closedIn = pass;
        }
        current.clear();
        seen.clear();
    };
    while (reader.next(rec)) {
        if (rec.status != CsvReader::Status::Ok) {
            report(rec.line, rec.status == CsvReader::Status::TooLong ? kTooLong : kOpenQuote);
            continue;
        }
        if (heading) {
            heading = false;
            cols.map(kAnswersNames, rec.fields, kAnswersRequired);
            if (!cols.missing.empty()) {
                report(rec.line, "в заголовке нет столбца «" + cols.missing + "»: таблица не прочитана");
                return;
            }
            continue;
        }
        const auto& f = rec.fields;
        if (f.size() != cols.count) {
            report(rec.line, kFieldCount);
            continue;
        }
        if (std::any_of(f.begin(), f.end(), [](std::string_view s) { return s.size() > kMaxField; })) {
            report(rec.line, kTooLong);
            continue;
        }
        if (!sameTest(cols.get(f, ATest))) {
            report(rec.line, kOtherTest);
            continue;
        }
        const std::string_view key = trim(cols.get(f, AKey));
        const auto number = wholeNumber(cols.get(f, AQuestion)), section = wholeNumber(cols.get(f, ASection)),
                   attempts = wholeNumber(cols.get(f, AAttempts)), seconds = wholeNumber(cols.get(f, ASeconds)),
                   possible = wholeNumber(cols.get(f, APossible)), scored = wholeNumber(cols.get(f, AScored));
        const std::string_view type = trim(cols.get(f, AType)), verdict = trim(cols.get(f, AVerdict)),
                               hint = trim(cols.get(f, AHint));
        // 2 right, 1 wrong, 0 no answer, -1 an unknown verdict, which makes the row invalid.
        const int v = verdict == "верно" ? 2 : verdict == "неверно" ? 1 : verdict == "нет ответа" ? 0 : -1;
        // Besides ranges, the row must agree with itself: no attempts exactly when there is no
        // answer, and scored equals possible for a right answer and 0 otherwise, so a right answer
        // worth 3 must show 3 scored.
        const bool valid = !key.empty() && number && *number > 0 && *number <= kMaxQuestionNumber && section &&
                           *section >= 0 && attempts && *attempts >= 0 && *attempts <= 9 && seconds && *seconds >= 0 &&
                           possible && *possible >= 0 && scored && knownType(type) && v >= 0 &&
                           (hint == "да" || hint == "нет") && (v == 0) == (*attempts == 0) &&
                           *scored == (v == 2 ? *possible : 0);
        if (!valid) {
            report(rec.line, kEdited);
            continue;
        }
        const int q = static_cast<int>(*number);
        // With an outline a question must be in it with the same type; without one, the type must
        // match the first type recorded for that number.
        if (o_.outline) {
            const auto it = outlineType_.find(q);
            if (it == outlineType_.end() || it->second != type) {
                report(rec.line, kOtherTest);
                continue;
            }
        } else {
            const int i = qIndex_[static_cast<std::size_t>(q)];
            if (i >= 0 && questions_[static_cast<std::size_t>(i)].type != type) {
                report(rec.line, kOtherTest);
                continue;
            }
        }
        // A new key closes the previous block; when that key's block already ended in this pass
        // the row is skipped, and since current stays empty every further row of that key is
        // reported the same way.
        if (key != current) {
            closeBlock();
            const auto found = byKey_.find(std::string(key));
            if (found != byKey_.end() && acc_[found->second].closedIn == pass) {
                report(rec.line, kScattered);
                continue;
            }
            current = std::string(key);
            // An existing key joins the run read from the results table or from earlier rows; a
            // new key makes a run known only from answers.
            currentRun = found != byKey_.end() ? found->second : runFor(current);
        }
        // The same question twice within one block keeps only the first row.
        if (std::find(seen.begin(), seen.end(), q) != seen.end()) {
            report(rec.line, kRepeated);
            continue;
        }
        seen.push_back(q);
        QuestionAcc& qa = question(q);
        RunAcc& ra = acc_[currentRun];
        const std::string_view answer = text(cols.get(f, AAnswer));
        if (pass == 1) {
            Run& r = a_.runs[currentRun];
            ++r.answered;
            // A run with no results row takes date, group and name from its first answers row.
            if (!r.inResults && r.answered == 1) {
                r.date = std::string(trim(cols.get(f, ADate)));
                r.group = std::string(text(cols.get(f, AGroup)));
                r.name = std::string(text(cols.get(f, AName)));
            }
            ++ra.k;
            ra.right += v == 2;
            ra.scored += static_cast<int>(*scored);
            // The sum wraps on overflow, which keeps it independent of the order of the questions.
            ra.set += mix(static_cast<std::uint64_t>(q));
            if (qa.asked == 0) {
                qa.type = std::string(type);
                qa.section = static_cast<int>(*section);
                qa.sectionName = std::string(text(cols.get(f, ASectionName)));
            }
            ++qa.asked;
            (v == 2 ? qa.right : v == 1 ? qa.wrong : qa.unanswered) += 1;
            qa.seconds += static_cast<double>(*seconds);
            qa.hints += hint == "да";
            qa.possible += static_cast<double>(*possible);
            qa.scored += static_cast<double>(*scored);
            if (v != 0) {
                ++qa.answered;
                qa.attempts += static_cast<double>(*attempts);
            }
            if (v == 1 && listsWrongAnswers(type)) {
                const std::string a(trim(answer));
                auto it = qa.wrongAnswers.find(a);
                if (it != qa.wrongAnswers.end()) {
                    ++it->second;
                } else if (qa.wrongAnswers.size() < o_.keptWrongAnswers) {
                    qa.wrongAnswers.emplace(a, 1);
                } else {
                    ++qa.otherWrong;
                }
            }
            // Option answers are masks of "0"/"1" per option; the longest seen, up to 9, sets how
            // many options the question shows.
            if (type == "выбор" && v != 0) {
                const std::string_view mask = trim(answer);
                qa.maskLength = std::max(qa.maskLength, std::min<std::size_t>(mask.size(), 9));
            }
            // Without the test at hand, a right answer shows what the key accepts (not for a drawn variant).
            if (v == 2 && qa.rightAnswer.empty() && type != "подстановка") {
                qa.rightAnswer = std::string(trim(answer).substr(0, 200));
            }
            continue;
        }
        // The second pass: what needs the runs' totals.
        const double x = v == 2 ? 1 : 0;
        if (ra.k > 1) {
            qa.disc.add(x, (ra.right - x) / (ra.k - 1));
        }
        // Every row of a grouped run adds to its question's entry, even when 0, so each question
        // the group answered appears in right.
        if (ra.group >= 0) {
            groups_[static_cast<std::size_t>(ra.group)].right[q] += x;
        }
        if (type == "выбор" && v != 0) {
            const std::string_view mask = trim(answer);
            qa.chosen.resize(qa.maskLength);
            // Slot 0 counts every run, slot 1 only upper-third runs and slot 2 only lower-third
            // ones; a zero in slots 1 or 2 means the run is not in that third and the slot is
            // skipped.
            const std::size_t slot[] = {0, ra.third > 0 ? 1u : 0u, ra.third < 0 ? 2u : 0u};
            for (std::size_t s = 0; s < 3; ++s) {
                if (s > 0 && slot[s] == 0) {
                    continue;
                }
                ++qa.answeredIn[s];
                for (std::size_t j = 0; j < mask.size() && j < qa.maskLength; ++j) {
                    // Mask "0110" in an upper-third run adds one to options 2 and 3 in the all and
                    // upper counts.
                    if (mask[j] == '1') {
                        ++qa.chosen[j][s];
                    }
                }
            }
        }
    }
    // Closes the last block so the file's end also marks it.
    closeBlock();
}

// Between the passes: the thirds by score and the groups of runs given one set of questions.
void Analyser::between() {
    // Only runs with answers rows take part in thirds and sets; runs known only from the results
    // table are left out.
    std::vector<std::size_t> withItems;
    for (std::size_t i = 0; i < acc_.size(); ++i) {
        if (acc_[i].k > 0) {
            withItems.push_back(i);
        }
    }
    a_.itemRuns = withItems.size();
    // Sorted by the share of right answers, ascending and stable, so ties keep their order of
    // reading.
    std::stable_sort(withItems.begin(), withItems.end(), [&](std::size_t x, std::size_t y) {
        return static_cast<double>(acc_[x].right) / acc_[x].k < static_cast<double>(acc_[y].right) / acc_[y].k;
    });
    // With 10 runs third is 3: the three lowest get -1, the three highest +1, the middle four 0;
    // with fewer than 3 runs none are ranked.
    const std::size_t third = withItems.size() / 3;
    for (std::size_t i = 0; i < third; ++i) {
        acc_[withItems[i]].third = -1;
        acc_[withItems[withItems.size() - 1 - i]].third = 1;
    }
    // Runs with the same question-set sum and the same number of questions fall into one set.
    std::map<std::pair<std::uint64_t, int>, std::vector<std::size_t>> sets;
    for (const std::size_t i : withItems) {
        sets[{acc_[i].set, acc_[i].k}].push_back(i);
    }
    a_.questionSets = sets.size();
    std::vector<std::vector<std::size_t>*> bySize;
    for (auto& [set, runs] : sets) {
        bySize.push_back(&runs);
    }
    // Largest sets first; a set becomes a group only with at least max(minRunsForReliability, 2)
    // runs and while fewer than five groups exist, so once five are made every remaining run
    // counts as without reliability.
    std::stable_sort(bySize.begin(), bySize.end(), [](auto* x, auto* y) { return x->size() > y->size(); });
    for (auto* runs : bySize) {
        if (runs->size() < std::max<std::size_t>(o_.minRunsForReliability, 2) || groups_.size() >= 5) {
            a_.runsWithoutReliability += runs->size();
            continue;
        }
        Group g;
        g.runs = *runs;
        for (const std::size_t r : g.runs) {
            acc_[r].group = static_cast<int>(groups_.size());
            // Sum and sum of squares of right counts, from which finish takes the sample deviation
            // of the group's totals.
            g.sum += acc_[r].right;
            g.squares += static_cast<double>(acc_[r].right) * acc_[r].right;
        }
        groups_.push_back(std::move(g));
    }
}

void Analyser::finish() {
    // The whole test, over every run.
    std::vector<double> percents, points, minutes;
    std::map<std::string, std::size_t> grades;
    for (std::size_t i = 0; i < a_.runs.size(); ++i) {
        Run& r = a_.runs[i];
        const RunAcc& ra = acc_[i];
        // A run known only from answers gets its counts from them; 7 right of 9 gives
        // round(777.8)/10 = 77.8 percent.
        if (!r.inResults) {
            r.questions = ra.k;
            r.right = ra.right;
            r.points = ra.scored;
            r.percent = ra.k > 0 ? std::round(1000.0 * ra.right / ra.k) / 10 : 0;
        }
        percents.push_back(r.percent);
        points.push_back(r.points);
        // Only runs from a results table have minutes, so the time summary can cover fewer runs
        // than the percent one.
        if (r.minutes) {
            minutes.push_back(*r.minutes);
        }
        // Grades come only from results rows; answers-only runs have none.
        if (r.inResults) {
            ++grades[r.grade];
        }
    }
    a_.percentHistogram = histogram(percents, 0, 10, 10);
    double longest = 0;
    for (const double m : minutes) {
        longest = std::max(longest, m);
    }
    // The bin count makes the longest run fall into the last bin: with longest 47 and a width of 5
    // it is floor(47/5) + 1 = 10 bins; with no minutes at all there is still one bin.
    const double width = niceWidth(longest, 12);
    a_.minutesHistogram = histogram(
        minutes, 0, width, std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(longest / width)) + 1));
    a_.percent = summarize(percents);
    a_.points = summarize(points);
    a_.minutes = summarize(minutes);
    for (const auto& g : grades) {
        a_.grades.push_back(g);
    }
    // Most frequent grade first; the stable sort keeps the map's order of names among equal
    // counts.
    std::stable_sort(a_.grades.begin(), a_.grades.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });

    std::size_t answersOnly = 0, resultsOnly = 0, mismatched = 0, disagreeing = 0;
    // Each run lands in at most one category, the first that applies in this order.
    for (std::size_t i = 0; i < a_.runs.size(); ++i) {
        const Run& r = a_.runs[i];
        if (!r.inResults) {
            ++answersOnly;
        } else if (r.answered == 0) {
            ++resultsOnly;
        } else if (r.answered != r.questions) {
            ++mismatched;
        } else if (r.right != acc_[i].right) {
            ++disagreeing; // one of the two rows was changed by hand
        }
    }
    if (disagreeing > 0) {
        a_.notes.push_back("Прогонов, у которых число верных ответов в таблице результатов не совпадает с таблицей "
                           "ответов (одну из них исправляли вручную): " +
                           std::to_string(disagreeing) + ".");
    }
    if (answersOnly > 0) {
        a_.notes.push_back("Прогонов только в таблице ответов (нет строки в таблице результатов): " +
                           std::to_string(answersOnly) + ". Их процент и баллы посчитаны по ответам.");
    }
    if (resultsOnly > 0) {
        a_.notes.push_back("Прогонов без строк в таблице ответов (записаны до её появления или строки пропущены): " +
                           std::to_string(resultsOnly) + ". Они входят в общие итоги, но не в анализ вопросов.");
    }
    if (mismatched > 0) {
        a_.notes.push_back("Прогонов, у которых число строк ответов не совпадает с числом вопросов: " +
                           std::to_string(mismatched) + ".");
    }

    // Questions.
    std::map<int, const OutlineQuestion*> outline;
    if (o_.outline) {
        for (const auto& q : o_.outline->questions) {
            outline[q.number] = &q;
        }
    }
    // Questions and sections are reported in order of number.
    std::sort(questions_.begin(), questions_.end(), [](const auto& x, const auto& y) { return x.number < y.number; });
    std::map<int, SectionStats> sections;
    for (QuestionAcc& qa : questions_) {
        QuestionStats s;
        s.number = qa.number;
        s.section = qa.section;
        s.type = qa.type;
        s.sectionName = qa.sectionName;
        // An outline key is preferred; otherwise the first right answer read, marked as taken from
        // answers when there is one.
        if (const auto it = outline.find(qa.number); it != outline.end()) {
            s.key = it->second->key;
            s.opening = it->second->opening;
        } else {
            s.key = qa.rightAnswer;
            s.keyFromAnswers = !s.key.empty();
        }
        if (o_.outline) {
            // The outline's section name replaces the one read from the answers table.
            if (const auto it = o_.outline->sections.find(qa.section); it != o_.outline->sections.end()) {
                s.sectionName = it->second;
            }
        }
        s.asked = qa.asked;
        s.right = qa.right;
        s.wrong = qa.wrong;
        s.unanswered = qa.unanswered;
        const double n = static_cast<double>(qa.asked);
        s.facility = n > 0 ? qa.right / n : 0;
        s.discrimination = qa.disc.correlation();
        s.meanSeconds = n > 0 ? qa.seconds / n : 0;
        s.hintRate = n > 0 ? qa.hints / n : 0;
        // The mean over rows with an answer, since unanswered rows have no attempts.
        s.meanAttempts = qa.answered > 0 ? qa.attempts / static_cast<double>(qa.answered) : 0;
        if (s.facility > 0.9) {
            s.flags.push_back("слишком лёгкий");
        }
        if (s.facility < 0.2) {
            s.flags.push_back("слишком трудный");
        }
        if (s.discrimination && *s.discrimination < 0) {
            s.flags.push_back("отрицательная различающая способность: вероятно, ошибка в ключе");
        } else if (s.discrimination && *s.discrimination < 0.2) {
            s.flags.push_back("слабая различающая способность");
        }
        if (qa.type == "выбор") {
            std::size_t options = qa.maskLength;
            // A key that is a 0/1 mask longer than any answer seen widens the option list so every
            // keyed option is shown.
            if (s.key.size() > options && s.key.find_first_not_of("01") == std::string::npos) {
                options = s.key.size();
            }
            // Resized so chosen[j] exists for every option shown, including options no run marked.
            qa.chosen.resize(options);
            s.upperRuns = qa.answeredIn[1];
            s.lowerRuns = qa.answeredIn[2];
            for (std::size_t j = 0; j < options; ++j) {
                OptionShare share;
                const auto part = [&](std::size_t slot) {
                    // A share of the runs in that slot that answered the question, 0 when none
                    // did.
                    return qa.answeredIn[slot] > 0 ? static_cast<double>(qa.chosen[j][slot]) / qa.answeredIn[slot] : 0;
                };
                share.all = part(0);
                share.upper = part(1);
                share.lower = part(2);
                share.inKey = j < s.key.size() && s.key[j] == '1';
                s.options.push_back(share);
            }
        }
        std::vector<std::pair<std::string, std::size_t>> wrong(qa.wrongAnswers.begin(), qa.wrongAnswers.end());
        const std::size_t top = std::min<std::size_t>(5, wrong.size());
        // Top five wrong answers by count, ties in text order so the list is the same from run to
        // run.
        std::partial_sort(wrong.begin(), wrong.begin() + static_cast<long>(top), wrong.end(),
                          [](const auto& x, const auto& y) {
                              return x.second != y.second ? x.second > y.second : x.first < y.first;
                          });
        wrong.resize(top);
        s.topWrong = std::move(wrong);
        s.otherWrong = qa.otherWrong;
        SectionStats& sec = sections[qa.section];
        sec.number = qa.section;
        if (sec.name.empty()) {
            sec.name = s.sectionName;
        }
        ++sec.questions;
        sec.answers += qa.asked;
        sec.right += qa.right;
        // The two fields hold running sums of possible and scored points here; the loop below
        // turns them into shares.
        sec.pointsShare += qa.possible; // the sums for now
        sec.facility += qa.scored;
        a_.questions.push_back(std::move(s));
    }
    for (auto& [number, sec] : sections) {
        const double possible = sec.pointsShare, scored = sec.facility;
        // For a section with 40 possible and 30 scored points, pointsShare is 30/40 = 0.75, and
        // facility is right answers over answers.
        sec.facility = sec.answers > 0 ? static_cast<double>(sec.right) / sec.answers : 0;
        sec.pointsShare = possible > 0 ? scored / possible : 0;
        a_.sections.push_back(sec);
    }

    // Reliability.
    for (Group& g : groups_) {
        ReliabilityGroup out;
        out.runs = g.runs.size();
        std::vector<double> right;
        // The group's questions are every number its runs answered in pass 2, put in ascending
        // order with right counts in the same order.
        for (const auto& [q, count] : g.right) {
            out.questions.push_back(q);
        }
        std::sort(out.questions.begin(), out.questions.end());
        for (const int q : out.questions) {
            right.push_back(g.right[q]);
        }
        const double n = static_cast<double>(out.runs);
        out.sd = sampleSd(n, g.sum, g.squares);
        out.alpha = cronbachAlpha(right, n, g.sum, g.squares);
        // No alpha means fewer than two questions or equal totals for every run of the set, as the
        // note says; the error of measurement is taken only for a positive alpha, so with sd 4 and
        // alpha 0.75 it is 4 * sqrt(0.25) = 2.
        if (!out.alpha) {
            out.why = out.questions.size() < 2 ? "в наборе меньше двух вопросов"
                                               : "у всех участников этого набора одинаковое число верных ответов";
        } else if (*out.alpha > 0) {
            out.sem = out.sd * std::sqrt(1 - *out.alpha);
        } else {
            out.why = "альфа не больше нуля: вопросы набора не измеряют одно и то же, ошибка измерения не имеет смысла";
        }
        a_.reliability.push_back(std::move(out));
    }
    // The note is chosen by how many distinct question sets the runs with answers had and whether
    // any group was formed.
    if (a_.itemRuns == 0) {
        a_.reliabilityNote = "Надёжность не вычислена: нет строк таблицы ответов.";
    } else if (a_.questionSets == 1 && !a_.reliability.empty()) {
        a_.reliabilityNote =
            "Все " + std::to_string(a_.itemRuns) +
            " прогонов с ответами получили один и тот же набор вопросов; надёжность вычислена по всем.";
    } else if (a_.questionSets == 1) {
        a_.reliabilityNote = "Надёжность не вычислена: прогонов меньше " + std::to_string(o_.minRunsForReliability) +
                             ", по стольким участникам она ненадёжна.";
    } else {
        a_.reliabilityNote =
            "Участники получили разные наборы вопросов (" + std::to_string(a_.questionSets) + " различных наборов у " +
            std::to_string(a_.itemRuns) +
            " прогонов: случайная выборка вопросов в разделах или выбор разделов). Альфа Кронбаха сравнивает ответы "
            "одних и тех же людей на одни и те же вопросы, поэтому она вычислена отдельно по каждому набору, который "
            "получили не меньше " +
            std::to_string(o_.minRunsForReliability) + " участников (не больше пяти самых частых наборов).";
        if (a_.runsWithoutReliability > 0) {
            a_.reliabilityNote += " Для остальных " + std::to_string(a_.runsWithoutReliability) +
                                  " прогонов надёжность не вычислена: их наборы вопросов встретились реже.";
        }
    }
}

std::string fileName(const fs::path& p) {
    return core::fromFsPath(p);
}

} // namespace

// Tables are looked for in a DOCUM subfolder when there is one, else in the folder itself.
fs::path protocolFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder / "DOCUM", ec)) {
        return folder / "DOCUM";
    }
    return folder;
}

// Collects test names from every .csv file, taking off ".csv" and then "-answers", so "x.csv" and
// "x-answers.csv" both give "x"; a folder that cannot be read gives no names, and the result is
// sorted and free of duplicates.
std::vector<std::string> tableNames(const std::vector<fs::path>& folders) {
    std::vector<std::string> names;
    for (const auto& given : folders) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(protocolFolder(given), ec)) {
            std::string name = e.path().filename().string();
            if (name.size() <= 4 || name.substr(name.size() - 4) != ".csv") {
                continue;
            }
            name.resize(name.size() - 4);
            if (name.size() > 8 && name.substr(name.size() - 8) == "-answers") {
                name.resize(name.size() - 8);
            }
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Without a test named in the options there must be exactly one test among the folders' tables,
// else the call fails listing the names found.
std::optional<Analysis> analyse(const ReportOptions& options, std::string& error) {
    std::string program = options.program;
    if (program.empty()) {
        const auto names = tableNames(options.folders);
        if (names.empty()) {
            error = "В папках нет таблиц результатов (*.csv)";
            return std::nullopt;
        }
        if (names.size() > 1) {
            error = "В папках таблицы нескольких тестов:";
            for (const auto& n : names) {
                error += " " + n;
            }
            error += "; укажите тест (--test)";
            return std::nullopt;
        }
        program = names.front();
    }
    std::vector<std::string> results, answers;
    std::vector<fs::path> seen;
    for (const auto& given : options.folders) {
        const fs::path folder = protocolFolder(given);
        std::error_code ec;
        // A folder that does not exist fails the whole call rather than being skipped.
        if (!fs::is_directory(folder, ec)) {
            error = "Нет папки " + fileName(given);
            return std::nullopt;
        }
        // A folder named twice (itself and the folder holding it, say) is read once.
        const fs::path canonical = fs::weakly_canonical(folder, ec);
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) {
            continue;
        }
        seen.push_back(canonical);
        if (fs::exists(folder / (program + ".csv"), ec)) {
            results.push_back(fileName(folder / (program + ".csv")));
        }
        if (fs::exists(folder / (program + "-answers.csv"), ec)) {
            answers.push_back(fileName(folder / (program + "-answers.csv")));
        }
    }
    if (results.empty() && answers.empty()) {
        error = "В папках нет таблиц теста " + program + " (" + program + ".csv, " + program + "-answers.csv)";
        return std::nullopt;
    }
    Analysis a;
    a.program = program;
    Analyser analyser(options, a);
    // The order matters: results first so answers rows can join runs by key, then pass 1, between,
    // pass 2 and finish.
    for (const auto& path : results) {
        analyser.readResults(path);
    }
    for (const auto& path : answers) {
        analyser.readAnswers(path, 1);
    }
    analyser.between();
    for (const auto& path : answers) {
        analyser.readAnswers(path, 2);
    }
    analyser.finish();
    // Fails when no row of any table was accepted, naming how many rows were skipped.
    if (a.runs.empty()) {
        error = "В таблицах теста " + program + " нет ни одного прочитанного прогона";
        if (a.problemCount > 0) {
            error += " (пропущено строк: " + std::to_string(a.problemCount) + ")";
        }
        return std::nullopt;
    }
    a.test = analyser.testName();
    // Runs are ordered by group, name, date and start only after finish, since the Analyser's acc_
    // relies on their reading order by index.
    std::stable_sort(a.runs.begin(), a.runs.end(), [](const Run& x, const Run& y) {
        return std::make_tuple(std::cref(x.group), std::cref(x.name), sortableDate(x.date), std::cref(x.start)) <
               std::make_tuple(std::cref(y.group), std::cref(y.name), sortableDate(y.date), std::cref(y.start));
    });
    return a;
}

} // namespace kv::analysis
