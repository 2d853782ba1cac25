#pragma once
// The question's media in "WinTest": its sound through "Play1", its plan picture and its video clip.
// The buttons stay disabled until the media step fills these in.

namespace kv::player::ui {

void playSound();
void showPlan();
void showClip();

} // namespace kv::player::ui
