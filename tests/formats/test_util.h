#pragma once
// Helpers shared by the storage-format tests: a fresh temporary folder and a dialogs recorder.

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kv::testing {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("kvfmt-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // Path of a file in the folder (ASCII names only, so the cp1251 and file system names agree).
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string dir() const { return path_.string() + "/"; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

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
