#pragma once
// Set-up of the page engine.

namespace kv::forms {

// Call in main before the QApplication is created. The engine's sandbox cannot start for the root user,
// so only then is it switched off; for every other user it stays on. Also chooses Qt's FFmpeg media back
// end for sound and video unless QT_MEDIA_BACKEND says otherwise.
void prepareWebEngine();
inline void prepareWebEngine(int /*argc*/, char** /*argv*/) {
    prepareWebEngine();
}

// Makes the page view show pictures and animations (automatic image loading on; animated images play).
// Call once the QApplication exists, before the first page is shown.
void WRITEREGISTRYIE();

} // namespace kv::forms
