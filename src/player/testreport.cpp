#include "player/testreport.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/scratch.h"
#include "core/state.h"
#include "core/text.h"
#include "player/loader.h"
#include "player/pagehtml.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kv::player {

namespace {

// The parts of the global state the command changes, put back when it ends.
class StateGuard {
public:
    StateGuard() : saved_(core::state()) {}
    ~StateGuard() {
        auto& g = core::state();
        g.PATHTMP = saved_.PATHTMP;
        g.PATHAPP = saved_.PATHAPP;
        g.PARTEST = saved_.PARTEST;
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    struct Saved {
        std::string PATHTMP, PATHAPP, PARTEST;
        explicit Saved(const core::GlobalState& g) : PATHTMP(g.PATHTMP), PATHAPP(g.PATHAPP), PARTEST(g.PARTEST) {}
    } saved_;
};

std::string u8(std::string_view cp1251) {
    return core::toUtf8(cp1251);
}

std::string quotedUtf8(std::string_view cp1251) {
    return "\"" + u8(cp1251) + "\"";
}

void printSections(std::ostream& out, std::string_view csection) {
    out << u8("Разделы:"_w) << "\n";
    const int n = core::tokenCount(csection, "*");
    for (int i = 1; i <= n; ++i) {
        const std::string piece = core::tokenPick(csection, i, "*");
        auto field = [&](int k) { return core::tokenPick(piece, k, ":"); };
        out << "  " << u8(field(1)) << ": " << u8(field(2)) << u8("; вопросов "_w) << u8(field(3))
            << u8(", задавать "_w) << u8(field(4)) << u8(", минут "_w) << u8(field(5)) << "\n";
    }
}

void printSettings(std::ostream& out, const core::DbTable& sett) {
    out << u8("Настройки:"_w) << "\n";
    for (const core::DbField& f : sett.fields()) {
        out << "  " << f.name << " = ";
        switch (f.type) {
        case 'N':
        case 'F':
            out << core::writeNumber(sett.getN(0, f.name), f.decimals);
            break;
        case 'L':
            out << (sett.getL(0, f.name) ? "true" : "false");
            break;
        default:
            out << quotedUtf8(core::rtrim(sett.getC(0, f.name)));
            break;
        }
        out << "\n";
    }
}

void printQuestions(std::ostream& out, const core::QuestionTable& test) {
    out << u8("Вопросы: "_w) << test.recordCount() << "\n";
    for (std::size_t i = 0; i < test.recordCount(); ++i) {
        const core::Question& q = test.record(i);
        out << "  Q_NUM=" << q.Q_NUM << " Q_SECT=" << q.Q_SECT << " Q_NUMSECT=" << q.Q_NUMSECT << " Q_BALL=" << q.Q_BALL
            << " A_TYPE=" << quotedUtf8(q.A_TYPE) << " A_TRUE=" << quotedUtf8(q.A_TRUE)
            << " F_WAVE=" << quotedUtf8(q.F_WAVE) << " F_PLAN=" << quotedUtf8(q.F_PLAN) << "\n";
    }
}

void printGrades(std::ostream& out, const core::GlobalState& g) {
    if (g.CPROCBALL.empty()) {
        out << u8("Оценка: нет"_w) << "\n";
        return;
    }
    out << u8("Оценка: "_w) << u8(g.CPROCBALL) << "\n";
    for (const auto& [threshold, text] : g.ARESULT) {
        out << "  " << core::writeNumber(threshold, threshold == std::floor(threshold) ? 0 : 2) << " = " << u8(text)
            << "\n";
    }
}

bool hasPackageExtension(std::string_view path) {
    return path.size() >= 4 && core::upper(path.substr(path.size() - 4)) == ".PKD";
}

} // namespace

int inspectCommand(const std::string& path, std::ostream& out) {
    auto& g = core::state();
    StateGuard guard;
    // The messages the loading routines show are printed with the command's output.
    core::CollectingDialogs dialogs;
    core::DialogsScope scope(dialogs);

    const std::string& file = path; // the platform's own path, as given
    const std::string folder = core::createScratchFolder(core::systemTempFolder());
    g.PATHTMP = folder;
    g.PARTEST.clear();
    std::string home = core::folderOf(file);
    while (home.size() > 1 && home.back() == core::separator()) {
        home.pop_back();
    }
    g.PATHAPP = home.empty() ? core::fromFsPath(std::filesystem::current_path()) : home;
    setHtmlFragments();

    const bool package = hasPackageExtension(file);
    LoadResult loaded;
    if (folder.empty()) {
        loaded.message = "Не удаётся создать временную папку."_w;
    } else if (!package && !core::fileExists(file)) {
        loaded.message = std::string("Отсутствует файл "_w) + core::pathText(file);
    } else {
        loaded = package ? READPACKAGE(file) : READTEST(file);
    }

    int status = 0;
    if (!loaded.ok) {
        for (const std::string& m : dialogs.messages) {
            out << u8(m) << "\n";
        }
        if (!loaded.message.empty()) {
            out << u8(loaded.message) << "\n";
        }
        status = 1;
    } else {
        out << u8("Тест: "_w) << u8(g.NAMETEST) << "\n";
        printSections(out, g.CSECTION);
        if (package) {
            out << u8("Настройки: нет (файл .pkd)"_w) << "\n";
        } else {
            printSettings(out, g.SETT);
        }
        printQuestions(out, g.TEST);
        printGrades(out, g);
        out << u8("Файлы:"_w) << "\n";
        for (const std::string& name : loaded.media) {
            out << "  " << u8(name) << "\n";
        }
    }

    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(core::fsPath(folder), ec);
    }
    return status;
}

} // namespace kv::player
