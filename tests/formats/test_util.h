#pragma once
// Helpers shared by the storage-format tests: a fresh temporary folder and a dialogs recorder.

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace kv::testing {

using testsupport::slurp;
using testsupport::spit;
using testsupport::TempDir;

// Records every message with its box and title while it lives; questions are answered from a queue (Yes when it
// is empty).
class RecordingDialogs : public core::Dialogs {
public:
    int MSGMY(std::string_view text, const std::vector<std::string>&) override {
        messages.emplace_back("MSGMY:" + std::string(text));
        return 1;
    }
    void stopBox(std::string_view text, std::string_view title) override {
        messages.emplace_back("stop:" + std::string(title) + ":" + std::string(text));
    }
    void infoBox(std::string_view text, std::string_view title) override {
        messages.emplace_back("info:" + std::string(title) + ":" + std::string(text));
    }
    bool questionBox(std::string_view text, std::string_view) override {
        messages.emplace_back("question:" + std::string(text));
        if (answers.empty()) {
            return true;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> messages;
    std::deque<bool> answers;

private:
    core::DialogsScope scope_{*this};
};

} // namespace kv::testing
