#include "forms/webengine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

namespace kv::forms {

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (qEnvironmentVariableIsSet(kWebEngineLogVariable)) {
        return;
    }
    // The engine's report of its set-up, the pages' console lines and Chromium's own log are for whoever
    // debugs the program, not for the candidate's terminal at every start. Errors of a page's scripts still
    // show, and QT_LOGGING_RULES can turn any of it on again.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level")) {
        flags += QByteArray(flags.isEmpty() ? "" : " ") + "--log-level=3";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\n"
                                                    "qt.webenginecontext.info=false\n"
                                                    "js.debug=false\n"
                                                    "js.info=false\n"
                                                    "js.warning=false"));
}

void WRITEREGISTRYIE() {
    QWebEngineSettings* s = QWebEngineProfile::defaultProfile()->settings();
    if (!s->testAttribute(QWebEngineSettings::AutoLoadImages)) {
        s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    }
    // Animated GIF and CSS animations have no switch of their own in this engine: they always play.
}

} // namespace kv::forms
