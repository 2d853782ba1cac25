#pragma once
// Dialogs that record the messages instead of showing them, for checking the layer's error reports.

#include "core/dialogs.h"

#include <string>
#include <vector>

struct RecordingDialogs : kv::core::Dialogs {
    std::vector<std::string> messages;
    int MSGMY(std::string_view text, const std::vector<std::string>&) override {
        messages.emplace_back(text);
        return 2;
    }
    void stopBox(std::string_view text, std::string_view) override { messages.emplace_back(text); }
    void infoBox(std::string_view text, std::string_view) override { messages.emplace_back(text); }
    bool questionBox(std::string_view text, std::string_view) override {
        messages.emplace_back(text);
        return true;
    }
};

RecordingDialogs& recorder(); // installed by main for every test
