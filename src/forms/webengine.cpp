#include "forms/webengine.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

namespace kv::forms {

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // Sound and video play through Qt's own FFmpeg back end: the GStreamer one depends on the system's
    // plug-in set and crashes creating a player when its elements are missing.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
}

void WRITEREGISTRYIE() {
    QWebEngineSettings* s = QWebEngineProfile::defaultProfile()->settings();
    if (!s->testAttribute(QWebEngineSettings::AutoLoadImages)) {
        s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    }
    // Animated GIF and CSS animations have no switch of their own in this engine: they always play.
}

} // namespace kv::forms
