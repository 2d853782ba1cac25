#include "authoring/ui/summarywindow.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "forms/forms.h"
#include "forms/msgbox.h"

namespace kv::authoring::ui {

namespace {

using namespace kv::forms;

constexpr int kWidth = 570;
constexpr int kHeight = 410;
constexpr core::Rgb kBack{200, 200, 200};
constexpr core::Rgb kButton{230, 230, 230};
constexpr core::Rgb kButtonHot{255, 255, 255};
constexpr core::Rgb kFrame{132, 132, 132};
constexpr core::Rgb kTotalsBack{245, 245, 245};

std::vector<GridColumn> sectionColumns() {
    return {{"№"_w, 30, Align::Center},
            {"Наименование раздела"_w, 200, Align::Left},
            {"Кол.вопросов"_w, 100, Align::Center},
            {"Кол.выбрать"_w, 100, Align::Center},
            {"Время (мин)"_w, 100, Align::Center},
            {"", 0, Align::Center}};
}

Value::Strings sectionRow(const core::SectionRecord& s, std::string number) {
    return {std::move(number),
            s.name,
            core::writeNumber(s.count),
            core::writeNumber(s.select),
            core::writeNumber(s.minutes),
            std::to_string(s.found)};
}

} // namespace

bool showSummaryWindow(const ProjectSummary& summary) {
    bool create = false;
    std::vector<Value::Strings> rows;
    for (const auto& s : summary.sections) {
        rows.push_back(sectionRow(s, core::writeNumber(s.number)));
    }
    const int clientWidth = kWidth;

    WindowDef w{.name = "WinInfo",
                .kind = WindowKind::Modal,
                .width = kWidth,
                .height = kHeight,
                .style = NoCaption | NotResizable | NoMinimize | NoMaximize,
                .back = kBack,
                .fontName = "Arial",
                .fontSize = 10,
                .centered = true};
    w.controls = {
        label("lblTest", 20, 40, clientWidth - 10, 60)
            .caption("Наименование: \""_w + summary.testName + "\"\r\n" + "Количесво вопросов по тесту: "_w +
                     std::to_string(summary.questionCount))
            .transparent(),
        label("lblSec", 20, 100, 100, 20).caption(std::string("По разделам:"_w)).transparent(),
        grid("Grid1", 5, 120, clientWidth - 10, 101).columns(sectionColumns()).rows(rows).value(rows.empty() ? 0 : 1),
        grid("Grid1_Fut", 5, 220, clientWidth - 10, 25)
            .columns(sectionColumns())
            .rows({sectionRow(summary.totals, "")})
            .noHeader()
            .back(kTotalsBack),
        label("lblRes", 20, 260, 200, 20).caption("Расчет оценки: "_w + summary.modeText).transparent(),
        editBox("edtOc", 20, 280, clientWidth - 40, 80).value(summary.description).readOnly(),
        button("butApp", 270, kHeight - 35, 120, 25)
            .caption(std::string("Создать"_w))
            .flat()
            .back(kButton)
            .hot(kButtonHot)
            .onAction([&] {
                create = true;
                releaseWindow("WinInfo");
            }),
        button("butExit", 400, kHeight - 35, 120, 25)
            .caption(std::string("Отмена"_w))
            .flat()
            .back(kButton)
            .hot(kButtonHot)
            .onAction([&] {
                create = false;
                releaseWindow("WinInfo");
            }),
    };
    for (auto& c :
         LBLBOX("lblW", 0, 0, kHeight - 1, kWidth - 1, 1, {kFrame, kFrame}, std::string("Создание теста"_w))) {
        w.controls.push_back(std::move(c));
    }
    if (!defineWindow(w)) {
        return false;
    }
    activate("WinInfo");
    return create;
}

} // namespace kv::authoring::ui
