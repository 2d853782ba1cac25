// Without a scratch folder nothing is converted into the current folder.

#include "authoring/wordhtml.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"

#include <gtest/gtest.h>

namespace {

TEST(ScratchFolder, ConversionIsRefusedWithoutIt) {
    namespace core = kv::core;
    core::CollectingDialogs dialogs;
    core::DialogsScope scope(dialogs);
    auto& g = core::state();
    // PATHTMP is global state shared with other tests, so it is saved here and put back once both
    // refused conversions have run.
    const std::string savedTmp = g.PATHTMP;
    for (const std::string tmp : {"", "/nonexistent-kv-folder/"}) {
        g.PATHTMP = tmp;
        std::string style;
        EXPECT_FALSE(kv::authoring::WORDHTML(KV_SOURCE_DIR "/tests/fixtures/worked_example.docx", style));
    }
    g.PATHTMP = savedTmp;
    // There is exactly one message for each refused attempt, the empty path and the missing folder
    // alike, and the first one names the scratch folder that cannot be created.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0], "Не удаётся создать временную папку для преобразования документа."_w);
}

} // namespace
