#pragma once
// The program's messages go through this interface so that the core, the formats and the authoring logic
// never depend on widgets. The window program installs the form layer's boxes; the command-line tool
// prints; tests record. All texts are Windows-1251.

#include <string>
#include <string_view>
#include <vector>

namespace kv::core {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The program's own message box: one "Ok" button, or exactly two captions.
    // Returns 1 for the first of two buttons, 2 in every other case.
    virtual int MSGMY(std::string_view text, const std::vector<std::string>& buttons) = 0;
    // The platform's standard boxes.
    virtual void stopBox(std::string_view text, std::string_view title) = 0;
    virtual void infoBox(std::string_view text, std::string_view title) = 0;
    virtual bool questionBox(std::string_view text, std::string_view title) = 0;
};

// Dialogs that print every message to standard output in UTF-8, one message per block.
// MSGMY answers with its first button, the question box with Yes.
class ConsoleDialogs : public Dialogs {
public:
    int MSGMY(std::string_view text, const std::vector<std::string>& buttons) override;
    void stopBox(std::string_view text, std::string_view title) override;
    void infoBox(std::string_view text, std::string_view title) override;
    bool questionBox(std::string_view text, std::string_view title) override;
};

// Dialogs that show nothing and collect every message text (Windows-1251) in the order shown: for reporting
// the messages later, and for tests. MSGMY returns 2, as closing the box does; the question box answers
// questionAnswer.
class CollectingDialogs : public Dialogs {
public:
    std::vector<std::string> messages;
    bool questionAnswer = false;

    int MSGMY(std::string_view text, const std::vector<std::string>& buttons) override;
    void stopBox(std::string_view text, std::string_view title) override;
    void infoBox(std::string_view text, std::string_view title) override;
    bool questionBox(std::string_view text, std::string_view title) override;

protected:
    // Keeps one message; a subclass may keep it in another form.
    virtual void collect(std::string_view text);
};

// Installs dialogs in the global state for its lifetime and puts the previous ones back when it ends.
class DialogsScope {
public:
    explicit DialogsScope(Dialogs& dialogs);
    ~DialogsScope();
    DialogsScope(const DialogsScope&) = delete;
    DialogsScope& operator=(const DialogsScope&) = delete;

private:
    Dialogs* previous_;
};

// Shortcuts through the dialogs installed in the global state (console dialogs when none is).
int MSGMY(std::string_view text, const std::vector<std::string>& buttons = {});
void stopBox(std::string_view text, std::string_view title = "Stop");
void infoBox(std::string_view text, std::string_view title = "Information");
bool questionBox(std::string_view text, std::string_view title = "");

} // namespace kv::core
