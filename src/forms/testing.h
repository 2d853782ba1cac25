#pragma once
// Hooks for tests only: they let a test drive timers and modal windows without sleeping.
// The program itself never calls them.

#include <functional>
#include <string>

namespace kv::forms::testhooks {

// Runs the action of a timer now, as one tick would (the timer's enabled state is not changed).
void fireTimer(const std::string& window, const std::string& timer);

// Called with the window's name each time a modal window has been shown and before its nested loop
// waits for input; the hook may press buttons or release the window. Empty to remove.
void onModalOpen(std::function<void(const std::string& window)> hook);

// Presses an owner-drawn button (or clicks any control) as the user would.
void click(const std::string& window, const std::string& control);

// Closes a window as the user would with the window system's close command.
void closeInteractively(const std::string& window);

} // namespace kv::forms::testhooks
