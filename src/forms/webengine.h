#pragma once
// Set-up of the page engine.

namespace kv::forms {

// Set to any value, the engine prints its debug lines (its set-up, the pages' console, Chromium's log).
inline constexpr const char* kWebEngineLogVariable = "KVARTON_WEBENGINE_LOG";

// Call in main before the QApplication is created. The engine's sandbox cannot start for the root user,
// so only then is it switched off; for every other user it stays on. Unless kWebEngineLogVariable is set,
// the engine's debug lines are not printed.
void prepareWebEngine();
inline void prepareWebEngine(int /*argc*/, char** /*argv*/) {
    prepareWebEngine();
}

// Makes the page view show pictures and animations (automatic image loading on; animated images play).
// Call once the QApplication exists, before the first page is shown.
void WRITEREGISTRYIE();

} // namespace kv::forms
