// Takes headless pictures of the interface's screens on the first level: start
// screen, settings, HUD, game over and a three-star win (the reveal, the
// confetti and the award counting up); with --race, a skilled player's race:
// the countdown, mid-race and the result.
//   sb_panel_shots OUT_DIR [--race] [--data DIR]   (--help for more)
#include "app/GameApp.h"
#include "behaviours/LevelOutcome.h"
#include "engine/core/Engine.h"
#include "minigames/race/RaceAutopilot.h"
#include "ui/UIController.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

int main(int argc, char** argv) {
    std::string out;
    sb::GameOptions o;
    bool race = false;
    CLI::App cli{"sb_panel_shots: headless pictures of the interface's screens on the first level (start, settings, "
                 "HUD, game over, stars), or with --race a skilled player's race (countdown, mid-race, result)"};
    cli.add_option("OUT_DIR", out, "Folder the PNGs (and the run's save folder) go to")->required();
    cli.add_flag("--race", race, "Take the race's pictures instead of the panels'");
    cli.add_option("--data", o.dataDir, "Data folder; default: ./data or the installed data");
    cli.footer("Exit codes: 0 ran, 1 the game failed or a picture could not be written, 2 usage.");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    o.headless = true;
    o.scene = 1;
    o.saveDir = out + "/save";
    if (race) {
        o.frames = 2700;
        o.screenshots = {
            {120, out + "/race_countdown.png"}, {1100, out + "/race_mid.png"}, {2650, out + "/race_result.png"}};
        sb::GameApp app(o);
        std::unique_ptr<sb::RaceAutopilot> pilot;
        app.setFrameHook([&](long long frame, sb::Engine& e) {
            sb::Scene* s = e.activeScene();
            sb::UIController* ui = s ? s->findObjectOfType<sb::UIController>() : nullptr;
            if (frame == 10 && ui) {
                // What the start button does: the HUD and the money counter come up.
                ui->DeactivateStartPanel();
                ui->ActivateTotalMoneyPanel();
            }
            if (frame == 12) {
                pilot = std::make_unique<sb::RaceAutopilot>(e);
                pilot->fingerDown();
            }
            if (pilot && frame > 12) pilot->drive();
        });
        return app.run();
    }
    o.frames = 400;
    o.screenshots = {{20, out + "/start.png"},
                     {60, out + "/settings.png"},
                     {150, out + "/hud.png"},
                     {230, out + "/game_over.png"},
                     {300, out + "/stars.png"}};
    sb::GameApp app(o);
    app.setFrameHook([](long long frame, sb::Engine& e) {
        sb::Scene* s = e.activeScene();
        sb::UIController* ui = s ? s->findObjectOfType<sb::UIController>() : nullptr;
        if (!ui) return;
        switch (frame) {
        case 40:
            ui->ActivateSettingsPanel();
            break;
        case 70:
            ui->DeactivateSettingsPanel();
            break;
        case 80:
            ui->DeactivateStartPanel();
            ui->ActivateTotalMoneyPanel();
            break;
        case 200:
            ui->ActivateGameOverPanel();
            break;
        case 240:
            if (ui->gameOverPanel) ui->gameOverPanel->setActive(false);
            // A three-star win as a puzzle has it: the panel, the confetti over it and
            // the award counted up on the counter while the cash flies.
            if (sb::LevelOutcome* outcome = sb::LevelOutcome::of(*s)) {
                outcome->starsPanel = true;
                outcome->stars = 3;
                outcome->winDelay = 0;
                outcome->Win();
            } else {
                ui->ActivateLevelComplete(true, 3);
            }
            break;
        default:
            break;
        }
    });
    return app.run();
}
