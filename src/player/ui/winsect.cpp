/*
 * Lets the candidate choose which of the test's sections a run covers. SELECTSECTION builds
 * ASECTION from offeredSections. It then takes all the sections, takes the only one, or builds
 * WinSect through defineSectionWindow and activates it. While WinSect is open, SECTIONCLICK flips
 * the chosen flag of the selected row in ASECTION. Afterwards the flagged sections become
 * ASECTIONSEL, their minutes set TIMETEST, and their line is shown in WinTest.
 */
#include "player/ui/winsect.h"

#include "core/cp1251.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "player/sections.h"
#include "player/ui/wintest.h"

#include <cmath>

namespace kv::player::ui {

namespace {

using namespace kv::forms;

constexpr core::Rgb kWhite{255, 255, 255};

void defineSectionWindow() {
    const core::GlobalState& g = core::state();
    const core::Rgb c1 = g.ACLR[0], c3 = g.ACLR[2];
    // kw and kh scale design pixels by the screen factors KW and KH and drop the fraction; for
    // example, KH 1.28 turns 65 into 83.
    const auto kw = [&](double v) { return static_cast<int>(std::trunc(v * g.KW)); };
    const auto kh = [&](double v) { return static_cast<int>(std::trunc(v * g.KH)); };
    // The window sits at the column of the name field, 65 design pixels below the top of WinTest.
    const int col = GETPROPERTY(kWinTest, "Col").toInt() + GETPROPERTY(kWinTest, "txtFio", "Col").toInt();
    const int row = GETPROPERTY(kWinTest, "Row").toInt() + kh(65);
    const int width = GETPROPERTY(kWinTest, "txtFio", "Width").toInt() + kh(35);
    const int height = kh(155);
    const int gridWidth = width + 1;

    std::vector<Value::Strings> rows;
    for (const core::SectionRecord& s : g.ASECTION) {
        // Each row starts with 0 in its mark column, next to the section's text from
        // sectionRowText.
        rows.push_back({"0", sectionRowText(s)});
    }

    WindowDef w{.name = kWinSect,
                .kind = WindowKind::Modal,
                .col = col,
                .row = row,
                .width = width,
                .height = height,
                .style = NoCaption | NotResizable,
                .back = c1,
                .fontName = "Arial",
                .fontSize = 10};
    w.controls = {
        grid("Grid1", -1, -1, gridWidth, height - 30)
            .columns(
                std::vector<GridColumn>{{"", kw(20), Align::Center, {"NU16", "PLUS"}}, {"", (gridWidth - kw(20)) - 20}})
            .rows(rows)
            .noHeader()
            .noGridLines()
            .font("Arial", 10)
            .onDblClick(SECTIONCLICK)
            .onEnter(SECTIONCLICK),
        label("lblDescr", 20, height - 24, 0, 0)
            .autoSize()
            .transparent()
            .caption("Выбрать необходимые разделы теста"_w)
            .font("Arial", 10),
        button("twinOk", width - 120, height - 29, 100, 25)
            .caption("Ok")
            .font("Arial", 11)
            .flat()
            .back(kWhite)
            .hot(c1)
            .onAction([] { releaseWindow(kWinSect); }),
    };
    for (ControlDef& edge : LBLBOX("lblW", 0, 0, height - 1, width - 1, 1, {c3, c3})) {
        w.controls.push_back(std::move(edge));
    }
    if (defineWindow(w)) {
        // Row 1 is selected, so Enter toggles the first section without a click first.
        setValue("Grid1", kWinSect, 1);
    }
}

} // namespace

std::vector<core::SectionRecord> SELECTSECTION() {
    core::GlobalState& g = core::state();
    // The previous selection and time are cleared before the choice, so they are not in force
    // while WinSect is open.
    g.ASECTIONSEL.clear();
    g.TIMETEST = 0;
    g.ASECTION = offeredSections(g.CSECTION, g.TEST);

    std::vector<core::SectionRecord> chosen;
    if (g.SETT.L("T_SECT")) {
        // The candidate is asked only when there are more than one section. A single section is
        // marked chosen; with none, the result stays empty and STARTTEMA reports it.
        if (g.ASECTION.size() > 1) {
            defineSectionWindow();
            if (isWindowDefined(kWinSect)) {
                activate(kWinSect);
            }
        } else if (g.ASECTION.size() == 1) {
            g.ASECTION.front().chosen = true;
        }
        // The chosen flags that SECTIONCLICK set in the window are read back here, after activate
        // has returned.
        for (const core::SectionRecord& s : g.ASECTION) {
            if (s.chosen) {
                chosen.push_back(s);
            }
        }
    } else {
        // Without T_SECT every offered section is taken, whatever its chosen flag says.
        chosen = g.ASECTION;
    }
    // TIMETEST counts only the minutes of the chosen sections.
    g.TIMETEST = totalMinutes(chosen);
    g.ASECTIONSEL = chosen;
    SETPROPERTY(kWinTest, "lblTema", "Caption", sectionLine(chosen));
    return chosen;
}

void SECTIONCLICK() {
    core::GlobalState& g = core::state();
    const int row = getValue("Grid1", kWinSect).toInt();
    // Grid rows are one-based; a row of 0 or one past the list, as on an empty grid, is ignored.
    if (row < 1 || row > static_cast<int>(g.ASECTION.size())) {
        return;
    }
    // The row maps to the same position in ASECTION because the grid rows were built from it in
    // the same order.
    core::SectionRecord& s = g.ASECTION[static_cast<std::size_t>(row - 1)];
    s.chosen = !s.chosen;
    // Column 1 is rewritten with 1 or 0, so the mark follows the flag at once.
    setCell(kWinSect, "Grid1", row, 1, s.chosen ? "1" : "0");
}

} // namespace kv::player::ui
