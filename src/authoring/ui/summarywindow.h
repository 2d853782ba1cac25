#pragma once
// The project summary window "WinInfo": the author confirms ("Создать") or stops ("Отмена") a build.

#include "authoring/summary.h"

namespace kv::authoring::ui {

// Shows the summary modally; true when the author pressed "Создать".
bool showSummaryWindow(const ProjectSummary& summary);

} // namespace kv::authoring::ui
