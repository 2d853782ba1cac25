#pragma once
// Russian texts of Qt's own dialogs (the buttons of message boxes, the file dialog).

#include <QString>

class QObject;

namespace kv::app {

// Installs Qt's Russian translations (qtbase_ru) from a folder, by default the one Qt was built with, and
// beneath them our own texts of the common buttons ("Да", "Нет", "Открыть", "Отмена"), so that the standard
// dialogs speak Russian also where the translation files are not installed. The translators belong to owner
// and are taken out again when it ends.
// True when Qt's own translations were found.
bool installRussianTexts(QObject& owner, const QString& folder = QString());

} // namespace kv::app
