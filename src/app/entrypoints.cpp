#include "app/entrypoints.h"

#include "authoring/ui/genwindow.h"
#include "core/cp1251.h"
#include "core/qtext.h"
#include "core/state.h"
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
} // namespace

void CREATETEST() {
    authoring::ui::CREATETEST();
}

int RUNTEST(const std::string& firstArg) {
    const auto& g = core::state();
    forms::WRITEREGISTRYIE();
    if (!player::startPlayer(firstArg)) {
        return 1;
    }
    showModeWindow(core::pathToQString(g.FILESTART),
                   core::toQString("Тест: "_w + g.NAMETEST + "\nВопросов: "_w + std::to_string(g.KOLQUEALL)));
    player::emptyScratchFolder(g.PATHTMP); // the window's release empties the scratch folder
    return 0;
}

} // namespace kv::app
