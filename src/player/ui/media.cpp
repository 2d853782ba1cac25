#include "player/ui/media.h"

namespace kv::player::ui {

void playSound() {}
void showPlan() {}
void showClip() {}

} // namespace kv::player::ui
