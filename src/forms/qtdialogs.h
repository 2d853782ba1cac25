#pragma once
// The window program's messages: the program's own box for MSGMY and the standard Qt boxes for the stop,
// information and question messages. Install it with core::state().dialogs = &dialogs.

#include "core/dialogs.h"

namespace kv::forms {

class QtDialogs : public core::Dialogs {
public:
    int MSGMY(std::string_view text, const std::vector<std::string>& buttons) override;
    void stopBox(std::string_view text, std::string_view title) override;
    void infoBox(std::string_view text, std::string_view title) override;
    bool questionBox(std::string_view text, std::string_view title) override;
};

} // namespace kv::forms
