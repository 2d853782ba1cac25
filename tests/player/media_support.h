#pragma once
// Helpers of the media window tests: recorded messages, pictures written on the fly, and waiting for the
// player without sleeping the event loop away.

#include "core/dialogs.h"

#include <functional>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <string>

kv::core::CollectingDialogs& recorder(); // installed by main for every test

namespace kv::testsupport {

// A PNG of the given size: a light ground with a dark grid every 50 pixels.
inline void writePicture(const std::string& file, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(230, 240, 250));
    for (int y = 0; y < h; y += 50) {
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, qRgb(60, 60, 60));
        }
    }
    for (int x = 0; x < w; x += 50) {
        for (int y = 0; y < h; ++y) {
            img.setPixel(x, y, qRgb(60, 60, 60));
        }
    }
    img.save(QString::fromStdString(file), "PNG");
}

// Runs the event loop until cond holds or ms have passed; returns cond().
inline bool waitFor(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return cond();
}

} // namespace kv::testsupport
