#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kv::app {

namespace {

// Texts of the common buttons, looked up by Qt's English text whatever the context asks for them (the
// platform themes and the file dialog each ask in a context of their own).
class ButtonTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* /*context*/, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        static const struct {
            const char* english;
            const char* russian;
        } table[] = {
            {"&Yes", "&Да"},       {"Yes", "Да"},       {"&No", "&Нет"},        {"No", "Нет"},
            {"&Open", "&Открыть"}, {"Open", "Открыть"}, {"&Cancel", "&Отмена"}, {"Cancel", "Отмена"},
        };
        if (source == nullptr) {
            return {};
        }
        for (const auto& entry : table) {
            if (qstrcmp(source, entry.english) == 0) {
                return QString::fromUtf8(entry.russian);
            }
        }
        return {};
    }
};

} // namespace

bool installRussianTexts(QObject& owner, const QString& folder) {
    // The translator installed last is asked first: Qt's own file, where present, covers every text of its
    // dialogs; our table answers for the buttons when it is missing.
    QCoreApplication::installTranslator(new ButtonTexts(&owner));
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* qt = new QTranslator(&owner);
    if (!qt->load(QStringLiteral("qtbase_ru"), from)) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace kv::app
