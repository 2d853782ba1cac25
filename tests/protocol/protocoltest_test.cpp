/*
 * Checks CLEARTAGRTF, which turns a template's bracketed marks into bare names, and PROTOCOLTEST,
 * which reads a template file. Recorder stands in for the dialogs and logs every box, so each test
 * can compare the returned text and the exact boxes shown. Questions about unknown names take
 * their answers from Recorder's queue. Each check makes its Recorder before the call, so the
 * call's boxes land in that log.
 */
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "protocol/protocoltest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

using kv::protocol::CLEARTAGRTF;
using kv::protocol::knownPlaceholders;
using kv::protocol::PROTOCOLTEST;

namespace {

// Records the boxes by kind while it lives; questions are answered from a queue, Yes when it is empty.
class Recorder : public kv::core::Dialogs {
public:
    // Always returns 1, whatever buttons are offered.
    int MSGMY(std::string_view text, const std::vector<std::string>&) override {
        log.emplace_back("msg:" + std::string(text));
        return 1;
    }
    void stopBox(std::string_view text, std::string_view) override { log.emplace_back("stop:" + std::string(text)); }
    void infoBox(std::string_view text, std::string_view) override { log.emplace_back("info:" + std::string(text)); }
    bool questionBox(std::string_view text, std::string_view) override {
        log.emplace_back("ask:" + std::string(text));
        if (answers.empty()) {
            return true;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> log;
    std::deque<bool> answers;

private:
    // Declared after log and answers, so it is built after them and removed before them: no box
    // can reach a half-built or destroyed Recorder.
    kv::core::DialogsScope scope_{*this};
};

// The log entry expected when an unknown name is asked about; the name can be empty, as with
// "[surname]" or "[1]".
std::string ask(const std::string& name) {
    return "ask:" + std::string("Неизвестное обозначение "_w) + name + "\r\n" +
           std::string("Продолжить формирование документа?"_w);
}

} // namespace

TEST(ClearTagRtf, Cases) {
    struct Case {
        const char* what;
        std::string text;
        std::deque<bool> answers;
        std::string result;
        std::vector<std::string> log;
    };
    const std::string notForm = "stop:" + std::string("Этот не формат бланка документа"_w);
    const std::string count = "stop:" + std::string("Несоответствие количества [ ] в бланке документа"_w);
    // An empty result means refused or rejected. For example, "[FOO][FOO][FOO]" needs only one
    // queued Yes, because a repeated raw mark is not asked again.
    const std::vector<Case> cases = {
        {"split mark", "a [S{\\rtlch\\f1 UR}NA12ME] b", {}, "a SURNAME b", {}},
        {"mark closing a group keeps the brace", "{{\\b [SUR}NAME]}", {}, "{{\\b SURNAME}}", {}},
        {"mark opening a group keeps the brace", "{[SUR{\\i NAME]}}", {}, "{SURNAME{}}", {}},
        {"escaped braces are text", "{[A\\}B]}", {true}, "{AB}", {ask("AB")}},
        {"several known marks", "[TODAY]/[GROUP]", {}, "TODAY/GROUP", {}},
        {"lower case mark has an empty name", "x[surname]y", {true}, "xy", {ask("")}},
        {"bracketed number removed after Yes", "p[1]q", {true}, "pq", {ask("")}},
        {"unknown name kept after Yes", "[FOO] [SURNAME]", {true}, "FOO SURNAME", {ask("FOO")}},
        {"No refuses", "[FOO] [SURNAME]", {false}, "", {ask("FOO")}},
        {"same raw mark asked once", "[FOO][FOO][FOO]", {true}, "FOOFOOFOO", {ask("FOO")}},
        {"no brackets", "plain", {}, "", {notForm}},
        {"only an opening bracket", "a[b", {}, "", {notForm}},
        {"one [ and two ]", "[A]]", {}, "", {count}},
        {"fonts made Cyrillic", "{\\f0\\fcharset0 Arial;}[DOPA]", {}, "{\\f0\\fcharset204 Arial;}DOPA", {}},
        {"] before [ ends without asking", "a]b[c", {}, "a]b[c", {}},
        {"unpaired ] is kept as text", "x] [SURNAME] [y", {}, "x] SURNAME [y", {}},
        {"] first, then a pair", "]z[TIMER][", {}, "]zTIMER[", {}},
    };
    for (const auto& c : cases) {
        // Fresh per case, so no log or unused answer carries into the next case.
        Recorder rec;
        rec.answers = c.answers;
        EXPECT_EQ(CLEARTAGRTF(c.text, knownPlaceholders()), c.result) << c.what;
        EXPECT_EQ(rec.log, c.log) << c.what;
    }
}

TEST(ClearTagRtf, AllKnownNamesPassUnasked) {
    // Pins the size of the known-name table, so any added or dropped name shows here.
    EXPECT_EQ(knownPlaceholders().size(), 45u);
    std::string text;
    std::string expected;
    for (const auto& name : knownPlaceholders()) {
        text += "[" + name + "] ";
        expected += name + " ";
    }
    Recorder rec;
    EXPECT_EQ(CLEARTAGRTF(text, knownPlaceholders()), expected);
    EXPECT_TRUE(rec.log.empty());
}

TEST(ProtocolTest, ReadsTheTemplateFile) {
    Recorder rec;
    // An empty path returns empty without a box, while a missing file gives exactly one message
    // box.
    EXPECT_EQ(PROTOCOLTEST(""), "");
    EXPECT_TRUE(rec.log.empty());

    // The process number keeps concurrent runs out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("kvprot-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto missing = (dir / "missing.rtf").string();
    EXPECT_EQ(PROTOCOLTEST(missing), "");
    ASSERT_EQ(rec.log.size(), 1u);
    EXPECT_EQ(rec.log[0], "msg:" + std::string("Отсутствует файл протокола"_w));

    const auto file = (dir / "prot.rtf").string();
    // The trailing \x1A byte is absent from the expected result, so reading drops it.
    std::ofstream(file, std::ios::binary) << "{\\rtf1 [SURNAME]}\x1A";
    EXPECT_EQ(PROTOCOLTEST(file), "{\\rtf1 SURNAME}");
    std::filesystem::remove_all(dir);
}
