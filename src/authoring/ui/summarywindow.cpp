/*
 * Shows the project summary before a build in a captionless, fixed-size modal window and tells
 * whether the author chose "Создать". It lists the test name and question count, a section grid
 * with a one-row totals grid under it, and the grading mode with its description. The buttons set
 * a local flag captured by reference and release the window, and the flag is returned after
 * activate. Once the window is defined, the name is cut to fit the label and the section rows are
 * resized to fill the grid's height.
 */
#include "authoring/ui/summarywindow.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/qtext.h"
#include "forms/forms.h"
#include "forms/msgbox.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace kv::authoring::ui {

namespace {

using namespace kv::forms;

constexpr int kWidth = 570;
constexpr int kHeight = 410;
// 570 - 40 = 530 pixels for the name line.
constexpr int kVisibleWidth = kWidth - 40; // the text of "lblTest", between margins of 20
constexpr core::Rgb kBack{200, 200, 200};
constexpr core::Rgb kButton{230, 230, 230};
constexpr core::Rgb kButtonHot{255, 255, 255};
constexpr core::Rgb kFrame{132, 132, 132};
constexpr core::Rgb kTotalsBack{245, 245, 245};

std::vector<GridColumn> sectionColumns() {
    // Six columns; the last has zero width and carries the section's found count.
    return {{"№"_w, 30, Align::Center},
            {"Наименование раздела"_w, 200, Align::Left},
            {"Кол.вопросов"_w, 100, Align::Center},
            {"Кол.выбрать"_w, 100, Align::Center},
            {"Время (мин)"_w, 100, Align::Center},
            {"", 0, Align::Center}};
}

// The number is passed separately so the totals row can leave it empty.
Value::Strings sectionRow(const core::SectionRecord& s, std::string number) {
    return {std::move(number),
            s.name,
            core::writeNumber(s.count),
            core::writeNumber(s.select),
            core::writeNumber(s.minutes),
            std::to_string(s.found)};
}

// The name line of "lblTest": a name too long for the window is cut short with "…" (the whole name is the
// label's tooltip), so that the line of the question count below it always shows.
void fitTestName(const std::string& testName, int questionCount) {
    QWidget* label = widgetOf("WinInfo", "lblTest");
    if (label == nullptr) {
        return;
    }
    const QFontMetrics metrics = label->fontMetrics();
    const QString before = core::toQString("Наименование: \""_w);
    const QString name = core::toQString(testName);
    // The room left for the name is 530 minus the prefix and closing quote; the max(0) keeps a
    // very long prefix from giving a negative width.
    const int room = kVisibleWidth - metrics.horizontalAdvance(before + "\"");
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(0, room));
    SETPROPERTY("WinInfo", "lblTest", "Caption",
                core::fromQString(before + shown + "\"") + "\r\n" + "Количесво вопросов по тесту: "_w +
                    std::to_string(questionCount));
    // The tooltip is set only when the name was cut, so a full name carries none.
    if (shown != name) {
        SETPROPERTY("WinInfo", "lblTest", "ToolTip", testName);
    }
}

// The section grid shows whole rows: the rows share its height below the header evenly.
void fitSectionRows() {
    auto* grid = qobject_cast<QTableWidget*>(widgetOf("WinInfo", "Grid1"));
    if (grid == nullptr) {
        return;
    }
    QHeaderView* rows = grid->verticalHeader();
    // Height available for rows: the grid minus both frame edges and the header.
    const int room = grid->height() - 2 * grid->frameWidth() - grid->horizontalHeader()->sizeHint().height();
    const int natural = std::max(1, rows->defaultSectionSize());
    // Example: room 76, natural 30: (76 + 15) / 30 = 3 rows, each 76 / 3 = 25 high; at least one
    // row.
    const int count = std::max(1, (room + natural / 2) / natural); // the nearest whole number of rows
    const int height = std::max(1, room / count);
    // Lowers the minimum first so the header does not clamp the new height back up.
    rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), height));
    rows->setDefaultSectionSize(height);
    // The new default applies only to rows added later, so the existing rows are resized one by
    // one.
    for (int r = 0; r < grid->rowCount(); ++r) {
        rows->resizeSection(r, height);
    }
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
    // The label's 60-pixel height holds the two lines, name and question count.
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
                // create lives in this call and is written through the reference; it is read after
                // activate returns.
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
    // LBLBOX yields several controls (the frame and its title), appended after the others.
    for (auto& c :
         LBLBOX("lblW", 0, 0, kHeight - 1, kWidth - 1, 1, {kFrame, kFrame}, std::string("Создание теста"_w))) {
        w.controls.push_back(std::move(c));
    }
    // A failed definition returns false, the same answer as "Отмена".
    if (!defineWindow(w)) {
        return false;
    }
    // Fitting needs the real widgets and fonts, so it runs only after definition.
    fitTestName(summary.testName, summary.questionCount);
    fitSectionRows();
    activate("WinInfo");
    return create;
}

} // namespace kv::authoring::ui
