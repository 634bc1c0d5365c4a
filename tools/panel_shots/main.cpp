// Takes headless pictures of the interface's screens on the first level: start
// screen, settings, HUD, game over and the stars panel after its reveal.
//   sb_panel_shots OUT_DIR [--data DIR]
#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "ui/UIController.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sb_panel_shots OUT_DIR [--data DIR]\n");
        return 2;
    }
    std::string out = argv[1];
    sb::GameOptions o;
    o.headless = true;
    o.scene = 1;
    o.saveDir = out + "/save";
    if (argc >= 4 && std::string(argv[2]) == "--data") o.dataDir = argv[3];
    o.frames = 400;
    o.screenshots = {{20, out + "/start.png"}, {60, out + "/settings.png"}, {150, out + "/hud.png"},
                     {230, out + "/game_over.png"}, {370, out + "/stars.png"}};
    sb::GameApp app(o);
    app.setFrameHook([](long long frame, sb::Engine& e) {
        sb::Scene* s = e.activeScene();
        sb::UIController* ui = s ? s->findObjectOfType<sb::UIController>() : nullptr;
        if (!ui) return;
        switch (frame) {
        case 40: ui->ActivateSettingsPanel(); break;
        case 70: ui->DeactivateSettingsPanel(); break;
        case 80: ui->DeactivateStartPanel(); break;
        case 200: ui->ActivateGameOverPanel(); break;
        case 240:
            if (ui->gameOverPanel) ui->gameOverPanel->setActive(false);
            ui->ActivateLevelComplete(true, 3);
            break;
        default: break;
        }
    });
    return app.run();
}
