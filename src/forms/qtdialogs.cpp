/*
 * MSGMY hands over to the program's own message box, and the other three messages open a standard
 * QMessageBox through standardBox.
 */
#include "forms/qtdialogs.h"

#include "core/qtext.h"
#include "forms/msgbox.h"
#include "forms/registry.h"

#include <QMessageBox>

namespace kv::forms {

namespace {
int standardBox(QMessageBox::Icon icon, std::string_view text, std::string_view title,
                QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, core::toQString(std::string(title)), core::toQString(std::string(text)), buttons);
    // Staying on top and being modal for the whole application keeps the box in front and blocks
    // every other window until it is answered.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}
} // namespace

int QtDialogs::MSGMY(std::string_view text, const std::vector<std::string>& buttons) {
    return forms::MSGMY(text, buttons);
}

void QtDialogs::stopBox(std::string_view text, std::string_view title) {
    standardBox(QMessageBox::Critical, text, title, QMessageBox::Ok);
}

void QtDialogs::infoBox(std::string_view text, std::string_view title) {
    standardBox(QMessageBox::Information, text, title, QMessageBox::Ok);
}

bool QtDialogs::questionBox(std::string_view text, std::string_view title) {
    // exec() returns the button that was pressed, and only Yes gives true.
    return standardBox(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kv::forms
