#pragma once
// The plan picture window "WinPlan": a question's additional picture, shown modally; for a plan-zone question
// (answer type "P") the candidate places a marker on it with a click, and the marker point is the answer.
//
// The window is driven with plain values: the picture file, the question's answer type and the marker point
// kept with the open question; it returns the marker point as it stands when the window is closed. The
// caller (the test window) keeps the point with the question and captions its label "lblPla" with
// markerSetCaption() when the result says a marker is set.

#include "core/cp1251.h"

#include <filesystem>

namespace kv::player {

// The window and the panel inside it that holds the picture "imgPlan"; the window's button is "ButOk".
inline constexpr const char* kWinPlan = "WinPlan";
inline constexpr const char* kWinPlanImage = "WinImage";

// A marker point in pixels of the plan picture, counted from its top-left corner. (10, 10) stands for no
// marker; a point whose row is 10 counts as no marker.
struct PlanPoint {
    int row = 10;
    int col = 10;
    friend bool operator==(const PlanPoint&, const PlanPoint&) = default;
};
inline constexpr PlanPoint kNoMarker{10, 10};
inline bool isMarkerSet(PlanPoint p) {
    return p.row != 10;
}

struct PlanResult {
    bool shown = false;     // false: the picture was refused with a message, or a plan window is already open
    PlanPoint zona;         // the marker point when the window was closed (unchanged when not shown)
    bool markerSet = false; // type "P" with a marker placed
};

// "Маркер установлен!": the caption of "lblPla" once a marker is set.
core::Cp1251Literal markerSetCaption();

// Shows the picture in "WinPlan" and returns when the candidate presses "Ok". answerType is the question's
// A_TYPE; for 'P' the marker label sits at zona and each click on the picture moves it (SETPLANZONA).
// A missing or unreadable picture, or one wider than the screen width - 20 (or too big to decode), gives a
// message and no window.
PlanResult PLANTEST(const std::filesystem::path& picture, char answerType, PlanPoint zona);

// A click at (row, col) in pixels of the picture (scroll offset included) becomes the marker point; the
// marker label of the open window moves so that its glyph sits on the point.
PlanPoint SETPLANZONA(PlanPoint& zona, int row, int col);

} // namespace kv::player
