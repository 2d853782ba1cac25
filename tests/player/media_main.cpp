// Test entry for the media windows: one QApplication for all tests and recorded messages.

#include "core/dialogs.h"
#include "core/state.h"
#include "media_support.h"

#include <gtest/gtest.h>
#include <QApplication>

kv::core::CollectingDialogs& recorder() {
    static kv::core::CollectingDialogs r;
    return r;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // test discovery: no display needed
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    kv::core::state().dialogs = &recorder();
    return RUN_ALL_TESTS();
}
