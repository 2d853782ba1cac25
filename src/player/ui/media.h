#pragma once
// The question's media in "WinTest": its sound through the window's sound player "Play1", its plan picture
// in "WinPlan" and its video clip in "WinClip".

#include <string_view>

namespace kv::player::ui {

// Makes the window's sound player "Play1"; called once the window exists.
void createSoundPlayer();

// Binds "Play1" to the question's sound file (its Windows-1251 name in the scratch folder); nothing plays yet.
void openSound(std::string_view cp1251Name);
// Stops the sound of the question that is left.
void stopSound();

// The handlers of the media buttons "Звук", "План" and "Клип" for the open question.
void playSound();
void showPlan();
void showClip();

} // namespace kv::player::ui
