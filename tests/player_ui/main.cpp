// Test entry: the page engine's set-up and one QApplication for all tests.

#include "forms/webengine.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // test discovery: no display needed
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    kv::forms::prepareWebEngine(argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
