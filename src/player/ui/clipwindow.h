#pragma once
// The video window "WinClip": a question's video clip played modally in an embedded media player, with a
// status bar of commands ("Старт", "Пауза", "Стоп", "Выход") and a countdown of the time left.
//
// The window keeps its state in the global state (KFHW, AVIDEOWH, TIMECLIP, TIMEEND, PLAYMODE); its
// handlers are the routines below. The countdown is the window's own one-second timer and does not follow
// the real playing position.

#include <filesystem>
#include <string>

namespace kv::player {

// How long SHOWCLIP waits for the clip to open before it gives up with a message.
inline constexpr int kClipOpenTimeoutMs = 15000;

// Plays the clip file in "WinClip" and returns once the window has been released ("Выход", Escape).
// A missing file gives the stop box "No"; a clip that cannot be opened (empty, not a video, or not open
// within openTimeoutMs) gives a message. Returns whether the window was shown. Does nothing while a video
// window is open.
bool SHOWCLIP(const std::filesystem::path& clip, int openTimeoutMs = kClipOpenTimeoutMs);

// Size handler of "WinClip": the height follows the width in the frame's proportions; the player fills
// the client area above the status bar.
void RESIZEPLAYER();
// Timer handler of "WinClip": one second less; stops the clip when the countdown reaches 0.
void TIMERPLAYER();
// A player command: 1 play, 2 pause, 3 stop (rewound to the first frame; a second stop does nothing).
void CHANGEPLAYERMOD(int nmode);

// Whole seconds (fraction dropped, modulo a day) as "hh:mm:ss".
std::string clipTime(double seconds);

} // namespace kv::player
