/*
 * Tests the message-collecting dialogs and the scope that installs one into the global state for
 * its lifetime, then restores the previous one.
 */
#include "core/dialogs.h"
#include "core/state.h"

#include <gtest/gtest.h>

using namespace kv::core;

TEST(CollectingDialogs, CollectsEveryMessageAndAnswersAsSet) {
    CollectingDialogs dialogs;
    EXPECT_EQ(dialogs.MSGMY("one", {"Yes", "No"}), 2);
    dialogs.stopBox("two", "Stop");
    dialogs.infoBox("three", "Information");
    // questionBox answers with questionAnswer, which starts false.
    EXPECT_FALSE(dialogs.questionBox("four", ""));
    dialogs.questionAnswer = true;
    EXPECT_TRUE(dialogs.questionBox("five", ""));
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"one", "two", "three", "four", "five"}));
}

TEST(DialogsScope, InstallsForItsLifetimeAndPutsThePreviousBack) {
    CollectingDialogs outer, inner;
    ASSERT_EQ(state().dialogs, nullptr);
    {
        DialogsScope a(outer);
        {
            DialogsScope b(inner);
            // The free MSGMY goes to the dialogs object installed last, so only inner records this
            // message.
            MSGMY("inner");
        }
        EXPECT_EQ(state().dialogs, &outer);
        stopBox("outer");
    }
    EXPECT_EQ(state().dialogs, nullptr);
    EXPECT_EQ(inner.messages, std::vector<std::string>{"inner"});
    EXPECT_EQ(outer.messages, std::vector<std::string>{"outer"});
}
