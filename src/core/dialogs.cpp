/*
 * Routes the free message functions to the Dialogs object installed in the global state, or to a
 * static ConsoleDialogs when none is installed. ConsoleDialogs prints each message and answers
 * without reading input, and CollectingDialogs keeps the texts and gives fixed answers.
 * DialogsScope installs an object for its lifetime and then puts back the one before it.
 */
#include "core/dialogs.h"

#include "core/cp1251.h"
#include "core/state.h"

#include <cstdio>

namespace kv::core {

namespace {
void print(std::string_view title, std::string_view text) {
    std::string block;
    if (!title.empty()) {
        // Texts are Windows-1251 inside the program, and the terminal gets UTF-8.
        block += toUtf8(title) + ": ";
    }
    block += toUtf8(text);
    // Messages use CR LF; a console wants LF.
    std::string out;
    out.reserve(block.size() + 2);
    for (char c : block) {
        if (c != '\r') {
            out += c;
        }
    }
    std::fputs(out.c_str(), stdout);
    std::fputs("\n\n", stdout);
    std::fflush(stdout);
}

ConsoleDialogs& fallback() {
    static ConsoleDialogs console;
    return console;
}

Dialogs& current() {
    // Looked up on each call, so a scope opened or closed between calls takes effect at once.
    return state().dialogs ? *state().dialogs : fallback();
}
} // namespace

int ConsoleDialogs::MSGMY(std::string_view text, const std::vector<std::string>& buttons) {
    print({}, text);
    return buttons.size() == 2 ? 1 : 2;
}

void ConsoleDialogs::stopBox(std::string_view text, std::string_view title) {
    print(title, text);
}

void ConsoleDialogs::infoBox(std::string_view text, std::string_view title) {
    print(title, text);
}

bool ConsoleDialogs::questionBox(std::string_view text, std::string_view title) {
    print(title, text);
    // Nothing is read from the console, so every question is answered yes.
    return true;
}

int CollectingDialogs::MSGMY(std::string_view text, const std::vector<std::string>&) {
    collect(text);
    return 2;
}

void CollectingDialogs::stopBox(std::string_view text, std::string_view) {
    collect(text);
}

void CollectingDialogs::infoBox(std::string_view text, std::string_view) {
    collect(text);
}

bool CollectingDialogs::questionBox(std::string_view text, std::string_view) {
    collect(text);
    return questionAnswer;
}

void CollectingDialogs::collect(std::string_view text) {
    // Only the text is kept; the callers above drop the titles.
    messages.emplace_back(text);
}

DialogsScope::DialogsScope(Dialogs& dialogs) : previous_(state().dialogs) {
    state().dialogs = &dialogs;
}

DialogsScope::~DialogsScope() {
    // Restores what was installed before, so scopes must end in the reverse order of their
    // opening.
    state().dialogs = previous_;
}

int MSGMY(std::string_view text, const std::vector<std::string>& buttons) {
    return current().MSGMY(text, buttons);
}

void stopBox(std::string_view text, std::string_view title) {
    current().stopBox(text, title);
}

void infoBox(std::string_view text, std::string_view title) {
    current().infoBox(text, title);
}

bool questionBox(std::string_view text, std::string_view title) {
    return current().questionBox(text, title);
}

} // namespace kv::core
