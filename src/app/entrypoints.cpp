#include "app/entrypoints.h"

#include "authoring/ui/genwindow.h"
#include "core/cp1251.h"
#include "core/state.h"
#include "forms/qtdialogs.h"
#include "forms/webengine.h"
#include "player/loader.h"
#include "player/start.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kv::app {

namespace {
// A plain window that stands in while a mode has no window of its own yet.
void showModeWindow(const QString& title, const QString& text) {
    QWidget w;
    w.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(new QLabel(text, &w));
    w.resize(420, 120);
    w.show();
    QApplication::exec();
}

QString qs(std::string_view cp1251) {
    return QString::fromStdString(core::toUtf8(cp1251));
}
} // namespace

void CREATETEST() {
    authoring::ui::CREATETEST();
}

int RUNTEST(const std::string& firstArg) {
    auto& g = core::state();
    // Messages of the player go to the program's own message box.
    forms::QtDialogs qtDialogs;
    core::Dialogs* const previous = g.dialogs;
    if (previous == nullptr) {
        g.dialogs = &qtDialogs;
    }
    forms::WRITEREGISTRYIE();
    int status = 1;
    if (player::startPlayer(firstArg)) {
        showModeWindow(qs(g.FILESTART), qs("Тестирование"_w));
        player::emptyScratchFolder(g.PATHTMP); // the window's release empties the scratch folder
        status = 0;
    }
    g.dialogs = previous;
    return status;
}

} // namespace kv::app
