/*
 * Builds and runs the main authoring window. A control table sets out the source and template
 * boxes, the build, help and report buttons, and a panel of test parameters whose starting values
 * come from the SETT table. CREATESETT writes those controls back into a settings table for a
 * build. The create button converts a document through CREATEFROMDOC, with hooks for the summary
 * window, the busy sign, the log window and the running office, or reads a pkd file through
 * CREATEFROMMT. CREATETEST ties it together: it sets up dialogs, folders and settings, starts the
 * office listener, shows the window until it closes, then ends the listener and removes its
 * scratch folders.
 */
#include "authoring/ui/genwindow.h"

#include "authoring/authoringsettings.h"
#include "authoring/builder.h"
#include "authoring/createfromdoc.h"
#include "authoring/office.h"
#include "authoring/officelistener.h"
#include "authoring/ui/helpwindow.h"
#include "authoring/ui/summarywindow.h"
#include "core/colors.h"
#include "core/cp1251.h"
#include "core/dbtable.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/resources.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "forms/qtdialogs.h"
#include "player/ui/entrycheck.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kv::authoring::ui {

namespace {

using namespace kv::forms;

// Every widget lookup, value read and property set in this file goes through this window name.
constexpr const char* kWin = "WinGen";
constexpr core::Rgb kBack{200, 200, 200};  // window, second colour of the authoring palette
constexpr core::Rgb kPanel{230, 230, 230}; // parameter panel, first colour
constexpr core::Rgb kWhite{255, 255, 255};
constexpr core::Rgb kBlack{0, 0, 0};
constexpr core::Rgb kDarkText{64, 64, 64};
constexpr int kCombo = 24; // height of a closed combo box

// A one-character string of the platform's separator, used to join folder paths.
std::string sep() {
    return std::string(1, core::separator());
}

// Items of the screen-size and override combo boxes (ASCR, ACMD).
Value::Strings screenItems() {
    // The position of an item, counted from 1, is the number stored in SIZE_SCR and CMD_ by
    // CREATESETT, so reordering these items changes the meaning of saved settings.
    return {" 1024 x 768 px", " 1152 x 864 px", " 1280 x 768 px", std::string(" Во весь экран"_w),
            std::string("По высоте экрана"_w)};
}
Value::Strings commandItems() {
    return {std::string(" Не разрешать"_w), std::string(" Командная строка"_w), std::string(" INI - файл"_w)};
}

// A stored item number, kept inside the list so that a damaged value still shows a choice.
int itemNumber(const core::DbTable& sett, const char* field, int count) {
    // For example, with three items a stored 0 shows item 1 and a stored 7 shows item 3.
    return std::clamp(sett.I(field), 1, count);
}

std::string schemeCaption(int n) {
    return std::to_string(n) + "-я схема"_w;
}

// Scheme n is clamped into 1..count and used as index n-1. The third colour of that scheme is
// shown as its sample, so a spinner value out of range still picks the nearest scheme.
core::Rgb schemeColor(int n) {
    const auto& schemes = core::state().ACOLORSTEST;
    return schemes[static_cast<std::size_t>(std::clamp(n, 1, static_cast<int>(schemes.size())) - 1)][2];
}

// Sets the sample label after the spinner.
void showStyle() {
    // Runs on every spinner change, so the caption and colour always follow the current value.
    const int n = getValue("spnStyle", kWin).toInt();
    SETPROPERTY(kWin, "LblStyle", "Caption", schemeCaption(n));
    SETPROPERTY(kWin, "LblStyle", "BackColor", schemeColor(n));
}

std::string trimmedValue(const char* control) {
    return std::string(core::alltrim(getValue(control, kWin).toString()));
}

// The line edit of a file box.
QLineEdit* fileBoxEdit(const char* box) {
    // A file box may be a line edit itself or a widget that contains one. Null comes back when it
    // is neither, or when the box does not exist.
    QWidget* w = widgetOf(kWin, box);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit;
    }
    return w != nullptr ? w->findChild<QLineEdit*>() : nullptr;
}

// The path in a file box, typed or chosen, in the platform's own form: the form layer's values are
// Windows-1251 texts, which cannot hold every file name.
std::string pathValue(const char* box) {
    // Without a line edit, this falls back to the form layer's text value, trimmed.
    if (const QLineEdit* edit = fileBoxEdit(box)) {
        return std::string(core::alltrim(core::pathFromQString(edit->text())));
    }
    return trimmedValue(box);
}

void setPathValue(const char* box, const std::string& path) {
    // Writes the same way pathValue reads: the Qt text when there is a line edit, otherwise the
    // form value.
    if (QLineEdit* edit = fileBoxEdit(box)) {
        edit->setText(core::pathToQString(path));
    } else {
        setValue(box, kWin, core::pathText(path));
    }
}

void openWithDesktop(const std::string& path) {
    // Nothing breaks when no handler is registered for the type: the call just returns false.
    QDesktopServices::openUrl(QUrl::fromLocalFile(core::pathToQString(path)));
}

// The filter reads, for example, "Файл протокола  (rtf) (*.rtf)". A cancelled dialog gives an
// empty QString, which becomes an empty path.
std::string chooseWithQt(const std::string& description, const std::string& patterns, const std::string& folder) {
    const QString filter = core::toQString(description) + " (" + core::toQString(patterns) + ")";
    const QString chosen = QFileDialog::getOpenFileName(widgetOf(kWin), QString(), core::pathToQString(folder), filter);
    return chosen.isEmpty() ? std::string() : core::pathFromQString(chosen);
}

// The busy sign while a document converts: the label and the wait cursor.
void busy(bool on) {
    // Qt's override cursors stack, so every busy(true) needs a matching busy(false) to bring the
    // normal cursor back.
    if (on) {
        SETPROPERTY(kWin, "LblPr", "Visible", true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        SETPROPERTY(kWin, "LblPr", "Visible", false);
    }
    // Events are processed here so that the label and the cursor appear before the long conversion
    // starts blocking the loop.
    pumpEvents();
}

// After a build: the questions of the built test that no candidate can answer right, as a warning; the test
// stays as built.
void warnOfFailingQuestions(const std::string& builtFile) {
    // An empty text means every question can be answered; only a non-empty one is shown.
    const std::string warning = player::ui::checkBuiltTest(builtFile);
    if (!warning.empty()) {
        core::MSGMY(warning);
    }
}

BuildOptions buildOptions() {
    // Aggregate initialisation follows the order of BuildOptions' members: protocol template path,
    // settings filler, event pump, and the after-build check.
    return BuildOptions{pathValue("txtFPrt"), CREATESETT, pumpEvents, warnOfFailingQuestions};
}

void buildTest(const GenWindowServices& services) {
    // Value 2 is the second radio item, the pkd file. That path returns before ERASETMP and before
    // setting CFILETEST.
    if (getValue("rgrDM", kWin).toInt() == 2) {
        CREATEFROMMT(pathValue("txtFP2"), buildOptions());
        return;
    }
    const std::string doc = pathValue("txtFP1");
    // The log names the file this build reads, whether it was chosen or typed.
    core::state().CFILETEST = doc;
    AuthoringHooks hooks;
    hooks.presentSummary = showSummaryWindow;
    hooks.busy = busy;
    hooks.pumpEvents = pumpEvents;
    // The log in the program's own window: it opens without a desktop handler and reads right.
    hooks.showLog = [log = services.log](const std::string& path, bool testBuilt) {
        showLogWindow(path, testBuilt, log);
    };
    hooks.fillSettings = CREATESETT;
    hooks.protocolTemplate = pathValue("txtFPrt");
    // Item 2 of the format combo asks for a pkd export beside the built test.
    hooks.exportPkd = getValue("cboOle", kWin).toInt() == 2;
    // Null when the office listener did not start. The hooks then carry no running office.
    hooks.office = services.office;
    hooks.built = warnOfFailingQuestions;
    CREATEFROMDOC(doc, hooks);
    ERASETMP();
}

// The folder button of a file box: the chosen path goes into the box and into the state's file name.
Handler chooser(const GenWindowServices& services, const char* box, std::string description, std::string patterns,
                std::string core::GlobalState::*target) {
    // The handler copies services and the texts, so it stays valid after defineGenWindow returns.
    // The target is assigned even when the dialog was cancelled, which clears the state's file
    // name while the box keeps its text.
    return [services, box, description, patterns, target] {
        const std::string chosen = services.chooseFile(description, patterns, core::state().PATHAPP);
        core::state().*target = chosen;
        if (!chosen.empty()) {
            setPathValue(box, chosen);
        }
    };
}

// The rows are moved out of the temporary vector into the window's control list.
void append(std::vector<ControlDef>& to, std::vector<ControlDef> rows) {
    for (auto& r : rows) {
        to.push_back(std::move(r));
    }
}

// Geometry the control table cannot say: the radio options 25 pixels apart, the folder buttons 30 wide, a
// spinner that is only its arrows, and each label centred on the height of the box beside it, so that its text
// stands on the line of the box's text.
void finishLayout() {
    // Pairs of a label and the control whose height it is centred on.
    const std::pair<const char*, const char*> besides[] = {
        {"Lbl1", "txtFPrt"},  {"LblMix", "cboMix"}, {"LblInd", "cboInd"}, {"LblRep", "cboRep"},
        {"LblOle", "cboOle"}, {"LblScr", "cboScr"}, {"LblCmd", "cboCmd"}, {"Lbl12", "LblStyle"},
    };
    for (const auto& [labelName, boxName] : besides) {
        QWidget* l = widgetOf(kWin, labelName);
        const QWidget* box = widgetOf(kWin, boxName);
        if (l != nullptr && box != nullptr) {
            // For example, a box at y 125 that is 24 high, beside a label 16 high, puts the label
            // at y 129.
            l->move(l->x(), box->y() + (box->height() - l->height()) / 2);
        }
    }
    // With no layout spacing and a fixed height of 25 for each radio button, the options sit
    // exactly 25 pixels apart.
    if (QWidget* group = widgetOf(kWin, "rgrDM")) {
        if (auto* lay = qobject_cast<QBoxLayout*>(group->layout())) {
            lay->setSpacing(0);
        }
        for (auto* r : group->findChildren<QRadioButton*>()) {
            r->setFixedHeight(25);
        }
    }
    for (const char* box : {"txtFP1", "txtFP2", "txtFPrt"}) {
        if (QWidget* w = widgetOf(kWin, box)) {
            // The folder button is the tool button inside the file box; boxes without one are left
            // as they are.
            if (auto* t = w->findChild<QToolButton*>()) {
                t->setFixedWidth(30);
                t->setIconSize(QSize(16, 16));
            }
        }
    }
}

} // namespace

// Order matters: resources are loaded first, then the result folder is created and checked, then
// settings are opened. Each failure stops with false, before the file names and palette are reset.
bool prepareAuthoringState() {
    core::GlobalState& g = core::state();
    formats::initBuiltinResources();
    g.projectFolder = g.PATHAPP + sep();
    g.PATHRESULT = g.PATHAPP + sep() + "READYTEST" + sep();
    std::error_code ec;
    // Errors from create_directories are not looked at; the dirExists check below alone decides
    // whether to go on, so an existing folder also passes.
    std::filesystem::create_directories(core::fsPath(g.PATHRESULT), ec);
    if (!core::dirExists(g.PATHRESULT)) {
        core::MSGMY("Не удалось создать папку для готовых тестов:"_w + "\r\n" + core::pathText(g.PATHRESULT));
        return false;
    }
    if (!openAuthoringSettings()) {
        return false;
    }
    g.CFILETEST.clear();
    g.CFILEPROT.clear();
    g.CFILEZIP = g.PATHTMP + "merge"; // private to this process: builds running at once never share it
    g.ACLR = core::kAuthoringScheme;
    return true;
}

bool defineGenWindow(const GenWindowServices& given) {
    const core::GlobalState& g = core::state();
    GenWindowServices services = given;
    // Services left empty get the desktop opener and the Qt file dialog, so every handler below
    // can call them without checks.
    if (!services.openDocument) {
        services.openDocument = openWithDesktop;
    }
    if (!services.chooseFile) {
        services.chooseFile = chooseWithQt;
    }
    const core::DbTable& sett = g.SETT;
    // The same clamp as schemeColor, so the spinner, label caption and colour start on a valid
    // scheme.
    const int style = std::clamp(sett.I("STYLE_"), 1, static_cast<int>(g.ACOLORSTEST.size()));
    const std::string title = "Создание тестирующих программ"_w;
    // The title picture's own size sets the size of the image control below.
    const Size tit = pictureSize(picturePath("TIT"));

    WindowDef w{.name = kWin,
                .kind = WindowKind::Main,
                .title = g.CNAMEAPP + "  v." + g.CVER,
                .width = 820,
                .height = 540,
                .style = NoMinimize | NoMaximize | NotResizable,
                .back = kBack,
                .icon = "MAIN",
                .fontName = "Arial",
                .fontSize = 10,
                .centered = true};

    // Title band, source and template selection.
    w.controls = {
        label("lblTit1", 30, 20, 740, 25).caption(title).font("Times", 16).center().color(kPanel, kBack),
        label("lblTit2", 29, 19, 740, 25).caption(title).font("Times", 16).center().color(kBlack).transparent(),
    };
    append(w.controls, LBLBOX("lblT0", 50, 30, 165, 779, 1, {kWhite, kWhite}));
    append(
        w.controls,
        {
            image("KVQZ", 50, 80, tit.width, tit.height).picture("TIT"),
            radioGroup("rgrDM", 120, 68, 120, 50)
                .items({std::string("Файл (doc docx)"_w), std::string("Файл (pkd)"_w)})
                .value(1),
            textButton("txtFP1", 240, 70, 400, 24)
                .picture("FOLDER")
                .onAction(chooser(services, "txtFP1", "Файл теста (doc, docx, odt, rtf)"_w, "*.doc *.docx *.odt *.rtf",
                                  &core::GlobalState::CFILETEST)),
            textButton("txtFP2", 240, 95, 400, 24)
                .picture("FOLDER")
                .onAction(chooser(services, "txtFP2", "Файл теста  (pkd)"_w, "*.pkd", &core::GlobalState::CFILETEST)),
            label("Lbl1", 125, 125, 0, 0).caption(std::string("Файл протокола"_w)).autoSize().back(kBack),
            textButton("txtFPrt", 240, 125, 400, 24)
                .picture("FOLDER")
                .onAction(
                    chooser(services, "txtFPrt", "Файл протокола  (rtf)"_w, "*.rtf", &core::GlobalState::CFILEPROT)),
            button("ButCreate", 660, 70, 100, 24)
                .caption(std::string("Создать"_w))
                .tooltip(std::string("Создать тест"_w))
                .back(kWhite)
                .onAction([services] { buildTest(services); }),
            button("ButShow", 660, 95, 100, 24)
                .caption(std::string("Справка"_w))
                .tooltip(std::string("Описание программы"_w))
                .back(kWhite)
                .onAction(showHelpWindow),
            button("ButReport", 660, 125, 100, 24)
                .caption(std::string("Анализ"_w))
                .tooltip(std::string("Анализ результатов тестирования по папке протоколов"_w))
                .back(kWhite)
                .onAction([services] { openReport(services.report); }),
            label("LblPr", 310, 153, 220, 20)
                .caption(std::string("  Обработка файла проекта...  "_w))
                .font("Arial", 11)
                .border()
                .center()
                .vcenter()
                .color(kDarkText, kWhite)
                .visible(false),
        });

    // Parameter panel.
    append(w.controls, {
                           label("lblFon1", 30, 177, 750, 300).back(kPanel),
                           label("lblTit4", 30, 185, 740, 25)
                               .caption(std::string("Параметры тестирования"_w))
                               .font("Arial", 11)
                               .underline()
                               .center()
                               .back(kPanel),
                       });
    append(w.controls, LBLBOX("lblT4", 176, 30, 476, 779, 1, {kWhite, kWhite}));

    // Each checkbox starts from a logical SETT field. CREATESETT writes the same control back to
    // the same field, so a name added here needs a line there too.
    struct Check {
        const char* name;
        int row;
        std::string caption;
        const char* field;
    };
    const Check checks[] = {
        {"chkTimer", 210, "  Установить ограничение времени"_w, "T_TIME"},
        {"chkAuto", 240, "  Автоматически выбирать следующий вопрос"_w, "Q_AUTO"},
        {"chkNext", 270, "  Запретить переход на следующий вопрос"_w, "Q_NEXT"},
        {"chkHint", 300, "  Разрешить пользоваться подсказкой"_w, "Q_HINT"},
        {"chkStat", 330, "  Включить показ статистики"_w, "T_STAT"},
        {"chkSect", 360, "  Ручной выбор раздела теста"_w, "T_SECT"},
        {"chkPrtS", 390, "  Вести журнал тестирования"_w, "P_SSET"},
    };
    for (const Check& c : checks) {
        w.controls.push_back(
            checkBox(c.name, 50, c.row, 300, 25).caption(c.caption).back(kPanel).value(sett.L(c.field)));
    }
    append(w.controls, {
                           label("LblTitle", 50, 430, 710, 20)
                               .caption(std::string("Текст титульного листа теста"_w))
                               .center()
                               .color(kDarkText, kPanel),
                           textBox("txtTitle", 50, 445, 710, 25).back(kWhite).maxLength(254).value(sett.C("TITLE_")),
                       });

    // One row makes a label and a combo box on the same line: the label at x 380, the combo at x
    // 590.
    struct Combo {
        const char* labelName;
        const char* name;
        int row;
        std::string caption;
        Value::Strings items;
        // The format combo has no field. It always starts at item 1 and CREATESETT never stores
        // it; buildTest reads it directly as exportPkd.
        const char* field; // null: not stored
    };
    const Combo combos[] = {
        {"LblMix",
         "cboMix",
         215,
         "Порядок следования вопросов"_w,
         {std::string(" По тесту"_w), std::string(" Перемешено"_w)},
         "Q_MIX"},
        {"LblInd",
         "cboInd",
         245,
         "Индикация отвеченных вопросов"_w,
         {std::string(" Без индикации"_w), std::string(" Отвеченный вопрос"_w),
          std::string(" Правильно - неправильно"_w)},
         "Q_IND"},
        {"LblRep",
         "cboRep",
         275,
         "Количество попыток на вопрос"_w,
         {std::string(" Одна попытка"_w), std::string(" Две попытки"_w), std::string(" Три попытки"_w)},
         "Q_REP"},
        {"LblOle",
         "cboOle",
         305,
         "Формат созданного теста"_w,
         {std::string(" Kvarton (исполняемый)"_w), std::string(" Pelkorin (отдельный)"_w)},
         nullptr},
        {"LblScr", "cboScr", 335, "Размер окна тестирования"_w, screenItems(), "SIZE_SCR"},
        {"LblCmd", "cboCmd", 365, "Изменение параметров теста"_w, commandItems(), "CMD_"},
    };
    for (const Combo& c : combos) {
        const int count = static_cast<int>(c.items.size());
        // Stored item numbers are clamped into the item list; combos without a field start at
        // their first item.
        const int initial = c.field ? itemNumber(sett, c.field, count) : 1;
        w.controls.push_back(label(c.labelName, 380, c.row, 0, 0).caption(c.caption).autoSize().back(kPanel));
        w.controls.push_back(comboBox(c.name, 590, c.row, 170, kCombo).items(c.items).value(initial));
    }
    // The spinner's range is the number of colour schemes. Its change handler keeps the sample
    // label to its left up to date.
    append(w.controls, {
                           label("Lbl12", 380, 395, 0, 0)
                               .caption(std::string("Цветовая схема тестирования"_w))
                               .autoSize()
                               .back(kPanel),
                           label("LblStyle", 590, 396, 154, 24)
                               .caption(schemeCaption(style))
                               .center()
                               .vcenter()
                               .border()
                               .back(schemeColor(style)),
                           spinner("spnStyle", 745, 395, 15, 25)
                               .range(1, static_cast<double>(g.ACOLORSTEST.size()))
                               .value(style)
                               .onChange(showStyle),
                       });

    // finishLayout moves real widgets, so it can only run once defineWindow has created them.
    if (!defineWindow(w)) {
        return false;
    }
    finishLayout();
    return true;
}

// Writes row 0 of the table. Combos and the spinner are stored as numbers, their item positions
// from 1, and checkboxes as logicals. P_ISET comes from the caller rather than from any control.
void CREATESETT(core::DbTable& sett, bool templatePresent) {
    auto number = [](const char* control) { return static_cast<double>(getValue(control, kWin).toInt()); };
    auto flag = [](const char* control) { return getValue(control, kWin).toBool(); };
    sett.setN(0, "STYLE_", number("spnStyle"));
    sett.setN(0, "SIZE_SCR", number("cboScr"));
    sett.setN(0, "Q_MIX", number("cboMix"));
    sett.setN(0, "Q_IND", number("cboInd"));
    sett.setL(0, "T_TIME", flag("chkTimer"));
    sett.setN(0, "Q_REP", number("cboRep"));
    sett.setL(0, "Q_AUTO", flag("chkAuto"));
    sett.setL(0, "Q_HINT", flag("chkHint"));
    sett.setL(0, "Q_NEXT", flag("chkNext"));
    sett.setL(0, "T_STAT", flag("chkStat"));
    sett.setL(0, "T_SECT", flag("chkSect"));
    sett.setL(0, "P_SSET", flag("chkPrtS"));
    sett.setL(0, "P_ISET", templatePresent);
    sett.setN(0, "CMD_", number("cboCmd"));
    sett.setC(0, "TITLE_", getValue("txtTitle", kWin).toString());
}

void CREATETEST() {
    core::GlobalState& g = core::state();
    // The window's messages go to the program's own message box.
    forms::QtDialogs qtDialogs;
    core::Dialogs* const previous = g.dialogs;
    // An existing dialogs object is kept; the Qt one is installed only when none is set. Either
    // way the previous value is put back at the end, even when preparation fails.
    if (previous == nullptr) {
        g.dialogs = &qtDialogs;
    }
    if (prepareAuthoringState()) {
        // LibreOffice starts in the background as the window opens, so that the first build finds it running.
        OfficeListener office;
        GenWindowServices services;
        const auto found = START_WORD();
        // Any failure, whether no office is found, the scratch folder is not ready or the start
        // fails, leaves services.office null and the window still opens.
        if (found && core::scratchFolderReady() &&
            office.start(*found, core::fsPath(g.PATHTMP), OfficeOptions::defaults())) {
            services.office = &office;
        }
        if (defineGenWindow(services)) {
            activate(kWin); // runs until the window is closed
        }
        // The processes are ended first, so the folders they use are no longer in use when they
        // are removed below.
        office.stop();
        // The office's temporary files and private profile go with it, so that the scratch folder can be removed.
        std::error_code ec;
        for (const char* name : {"office.tmp", "office.profile"}) {
            // An empty PATHTMP would make the bare name a relative path, so nothing is removed
            // then. Errors are collected in ec and ignored.
            if (!g.PATHTMP.empty()) {
                std::filesystem::remove_all(core::fsPath(g.PATHTMP + name), ec);
            }
        }
    }
    // Restored unconditionally, so the local QtDialogs is never left installed once it goes out of
    // scope.
    g.dialogs = previous;
}

} // namespace kv::authoring::ui
