#include "ui/ShowFPS.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <cstdio>

namespace sb {

SB_REGISTER(ShowFPS, Behaviour) {}

void ShowFPS::onUpdate() { deltaTime += (time().unscaledDeltaTime - deltaTime) * 0.1f; }

// Drawn as an immediate-mode label; labels last for the coming draw only.
void ShowFPS::onLateUpdate() {
    UiSystem* ui = engine().system<UiSystem>();
    if (!ui) return;
    Vec2 screen = engine().screenSize();
    int h = int(screen.y);
    int s = h * 2 / 100;
    char text[64];
    float fps = deltaTime > 0 ? 1.0f / deltaTime : 0;
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", double(deltaTime * 1000), double(std::round(fps)));
    // The label's rect starts a tenth of the height below the top edge.
    ui->label({0, float(h) - float(h) * 0.1f}, text, float(s), {0, 0, 0.5f, 1});
}

} // namespace sb
