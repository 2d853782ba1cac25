/*
 * Checks that installRussianTexts, given an owner object and a translations folder, makes Qt's
 * message box and non-native file dialog show Russian button texts. It checks this both when Qt's
 * translation files load and when the folder does not exist, and checks that the English texts
 * come back once the owner is destroyed. A second test, run only on request, saves pictures of
 * both dialogs. main picks the offscreen platform unless one is already set, then builds the
 * QApplication that every widget here needs before running the tests.
 */
#include "app/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QString shown(const QAbstractButton* button) {
    return button ? button->text().remove('&') : QStringLiteral("<none>");
}

// The standard dialogs speak Russian with Qt's translation files and, where they are missing, with our own
// button texts.
TEST(RussianTexts, QuestionBoxAndFileDialog) {
    const struct {
        const char* what;
        QString folder;
        bool qtFiles;
    } cases[] = {
        {"Qt's translations", QLibraryInfo::path(QLibraryInfo::TranslationsPath), true},
        {"no translation files", QStringLiteral("/nonexistent/translations"), false},
    };
    for (const auto& c : cases) {
        // The owner lives for one loop pass only, so each case installs its texts on a fresh
        // object and the check after the loop sees none left.
        QObject owner;
        // The call is expected to return true only for Qt's own folder, yet the Russian texts
        // below are expected in both cases.
        EXPECT_EQ(kv::app::installRussianTexts(owner, c.folder), c.qtFiles) << c.what;

        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(shown(box.button(QMessageBox::Yes)), QStringLiteral("Да")) << c.what;
        EXPECT_EQ(shown(box.button(QMessageBox::No)), QStringLiteral("Нет")) << c.what;

        QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("*.docx"));
        // Without this option a platform dialog could be used, and findChild would then have no
        // QDialogButtonBox to return.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(shown(buttons->button(QDialogButtonBox::Open)), QStringLiteral("Открыть")) << c.what;
        EXPECT_EQ(shown(buttons->button(QDialogButtonBox::Cancel)), QStringLiteral("Отмена")) << c.what;
    }
    // Once the owner is gone the texts are Qt's English ones again.
    QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"), QMessageBox::Yes);
    EXPECT_EQ(shown(box.button(QMessageBox::Yes)), QStringLiteral("Yes"));
}

TEST(RussianTexts, Screenshot) {
    // Pictures are written only when this variable names a folder, so ordinary runs skip the test
    // and leave no files.
    const char* shots = std::getenv("KV_SCREENSHOT_DIR");
    if (!shots) {
        GTEST_SKIP() << "KV_SCREENSHOT_DIR is not set";
    }
    QObject owner;
    kv::app::installRussianTexts(owner);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("Удалить файл?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.show();
    // Lets the shown box lay out and paint before grab() copies it.
    QApplication::processEvents();
    box.grab().save(QString(shots) + "/question_ru.png");
    QFileDialog dialog(nullptr, QString(), QDir::homePath(), QStringLiteral("Файл теста (*.doc *.docx *.odt *.rtf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(700, 420);
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(QString(shots) + "/filedialog_ru.png");
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Must happen before QApplication is constructed, because the platform is chosen then; a value
    // the caller already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
