#include "ui/LoadingScreen.h"

#include "core/GameController.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <cmath>

namespace sb {

SB_REGISTER(LoadingScreen, Behaviour) {
    t.field("fill", &LoadingScreen::fill)
        .field("label", &LoadingScreen::label)
        .field("message", &LoadingScreen::message);
}

void LoadingScreen::onUpdate() {
    float progress = 0;
    if (GameController* gc = GameController::Instance.get())
        if (gc->nextLevel.valid()) progress = clamp01(gc->nextLevel.progress() / 0.9f);
    // Ease towards the load's progress so that the bar moves rather than jumps.
    shown_ = moveTowards(shown_, progress, time().unscaledDeltaTime * 3);
    if (UiImage* f = fill.get()) f->fillAmount = shown_;
    if (UiText* l = label.get()) {
        static const char* dots[] = {"LOADING", "LOADING.", "LOADING..", "LOADING..."};
        l->text = dots[int(std::fmod(time().unscaledTime * 3, 4.0))];
    }
    if (UiText* m = message.get()) m->text = engine().lastLoadError();
}

} // namespace sb
