/*
 * Checks lights levels from their scene files, without playing them. checkLightsLevels walks the
 * build list, readLightsBoard reduces each lights scene to bulbs and the switches that flip them,
 * solveLights looks for the taps that light the board, and runLightsCheck prints the verdicts. The
 * reading has to mirror play, so a change in how Kexo_Light, Kexo_Switch or Kexo_LevelController
 * find, wire or refuse each other must be carried over here.
 */
#include "minigames/lights/LightsBoard.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider3D.h"
#include "minigames/lights/Kexo_LevelController.h"
#include "minigames/lights/Kexo_Light.h"
#include "minigames/lights/Kexo_Switch.h"

#include <algorithm>
#include <unordered_map>

namespace sb {

namespace {

template <class T>
int indexOf(const std::vector<T*>& list, const T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) return int(i);
    return -1;
}

// Where a tap on one switch lands: flips per bulb (by the level controller's bulb index).
class TapEffects {
public:
    // Turns the bulbs' lists round, so that each switch leads to its bulbs. A bulb that lists a
    // switch twice is entered twice, as it has two listeners in play. Only a reference to the
    // vector is kept, so it must outlive this object and stay unchanged.
    explicit TapEffects(const std::vector<Kexo_Light*>& lights) : lights_(lights) {
        // Only bulbs that get their first frame subscribe to their switches.
        for (Kexo_Light* l : lights)
            if (l->enabled())
                for (const Ref<Kexo_Switch>& s : l->connectedSwitchs)
                    if (Kexo_Switch* sw = s.get()) wiredTo_[sw].push_back(indexOf(lights_, l));
    }

    // Adds the bulb flips of a tap on `s` to `flips` (one entry per flip).
    void tap(Kexo_Switch* s, std::vector<int>& flips) {
        // tapping_ is the chain of taps in progress and plays the part of toggling_. If A taps B
        // and B taps A, the inner A adds nothing; but two bindings from A to B tap B twice, since
        // B leaves the chain in between.
        if (std::find(tapping_.begin(), tapping_.end(), s) != tapping_.end()) return; // refused in play too
        tapping_.push_back(s);
        // Scene-data listeners run before the bulbs' own subscriptions; the order
        // does not change the sum.
        for (const EventBinding& b : s->onToggleSwitch.bindings()) {
            if (!b.op) continue;
            // Of the ops that bulbs and switches register, only ToggleLight and ToggleButton flip
            // bulbs; TurnLightOn and TurnLightOff show a state and leave isOn alone.
            if (b.op->name == "ToggleLight")
                if (auto* l = dynamic_cast<Kexo_Light*>(b.target.get())) {
                    int i = indexOf(lights_, l);
                    // A bulb outside the list is not one the level controller waits for, so its
                    // flips are dropped.
                    if (i >= 0) flips.push_back(i);
                }
            if (b.op->name == "ToggleButton")
                if (auto* other = dynamic_cast<Kexo_Switch*>(b.target.get())) tap(other, flips);
        }
        if (auto it = wiredTo_.find(s); it != wiredTo_.end())
            flips.insert(flips.end(), it->second.begin(), it->second.end());
        tapping_.pop_back();
    }

private:
    const std::vector<Kexo_Light*>& lights_;
    std::unordered_map<const Kexo_Switch*, std::vector<int>> wiredTo_;
    std::vector<Kexo_Switch*> tapping_;
};

} // namespace

// Either type is enough, so a scene with bulbs but no controller is reported as blocked instead of
// being passed over.
bool isLightsLevel(const Scene& scene) {
    return scene.findObjectOfType<Kexo_LevelController>(true) || scene.findObjectOfType<Kexo_Light>(true);
}

// Blockers make the level fail; notes are printed but leave the verdict alone. Bulb indices are
// positions in `lights` and switch indices positions in `tappable`; the path lists are filled in
// the same order, so a solution can be printed by path.
LightsBoard readLightsBoard(const Scene& scene) {
    LightsBoard board;
    // What the behaviours find in play: findObjectsOfType over the active objects.
    std::vector<Kexo_Light*> lights = scene.findObjectsOfType<Kexo_Light>();
    std::vector<Kexo_Switch*> found = scene.findObjectsOfType<Kexo_Switch>();
    std::vector<Kexo_LevelController*> controllers = scene.findObjectsOfType<Kexo_LevelController>();

    if (controllers.empty()) board.blockers.push_back("no active Kexo_LevelController: nothing checks the board");
    else if (!controllers.front()->hasStarted)
        board.blockers.push_back(controllers.front()->object().path() + ": hasStarted is off, so every tap is refused");
    if (controllers.size() > 1)
        board.notes.push_back(std::to_string(controllers.size()) +
                              " level controllers; the switches answer to the first, " +
                              controllers.front()->object().path());

    // A press reaches a switch through a collider on its own object.
    std::vector<Kexo_Switch*> tappable;
    // A switch left out of `tappable` is no choice for the solver, yet it still passes on flips
    // when another switch's event binding taps it.
    for (Kexo_Switch* s : found) {
        Collider3D* c = s->object().getComponent<Collider3D>();
        if (!s->enabled()) board.notes.push_back(s->object().path() + ": the switch is disabled and takes no press");
        else if (!c || !c->enabled())
            board.notes.push_back(s->object().path() + ": no enabled collider on the switch, so no press reaches it");
        else tappable.push_back(s);
    }

    for (Kexo_Light* l : lights) {
        board.bulbPaths.push_back(l->object().path());
        LightsPuzzle::Bulb bulb;
        bulb.isOn = l->isOn;
        board.puzzle.bulbs.push_back(bulb);
        // A disabled bulb stays in the puzzle, because the controller's search finds it too and
        // needs it lit.
        if (!l->enabled()) board.notes.push_back(l->object().path() + ": the bulb is disabled, so no switch flips it");
        for (const Ref<Kexo_Switch>& s : l->connectedSwitchs)
            if (s && indexOf(found, s.get()) < 0)
                board.notes.push_back(l->object().path() + ": wired to " + s->object().path() +
                                      ", which is not active and cannot be tapped");
    }

    board.puzzle.switchCount = int(tappable.size());
    TapEffects effects(lights);
    for (size_t s = 0; s < tappable.size(); ++s) {
        board.switchPaths.push_back(tappable[s]->object().path());
        std::vector<int> flips;
        effects.tap(tappable[s], flips);
        // One entry per flip: if switch 0 flips bulb 2 twice, that bulb lists 0 twice.
        for (int b : flips) board.puzzle.bulbs[size_t(b)].switches.push_back(int(s));
    }
    return board;
}

bool LightsLevelCheck::ok() const {
    return readable && board.blockers.empty() && solution.solvable && !solution.solvedAtStart;
}

std::vector<LightsLevelCheck> checkLightsLevels(const std::string& dataDir, std::vector<std::string>& buildErrors) {
    std::vector<LightsLevelCheck> out;
    std::string err;
    nlohmann::json build = readDataJson(dataDir, "build.json", err);
    if (build.is_discarded()) {
        buildErrors.push_back("build.json: " + err);
        return out;
    }
    // The order matters: looking up a key needs an object, and one that holds the key.
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) {
        buildErrors.push_back("build.json: needs a \"scenes\" list");
        return out;
    }
    const nlohmann::json& scenes = build["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string()) {
            // The entry is skipped but still counted, so later levels keep their place in the
            // build list as buildIndex.
            buildErrors.push_back("build.json: entry " + std::to_string(i) + " is not a scene path");
            continue;
        }
        std::string path = scenes[i].get<std::string>();
        SceneFileResult r = readSceneFile(nullptr, dataDir, path, int(i));
        LightsLevelCheck c;
        c.buildIndex = int(i);
        c.scenePath = path;
        if (!r.scene) {
            // Only a scene that names the puzzle's behaviours is a lights level we failed to read.
            std::string text;
            nlohmann::json raw = readDataJson(dataDir, path, text);
            // The opening quote limits the match to strings that begin with the prefix. A file
            // that yields no JSON cannot be searched, so it is reported in any case.
            if (!raw.is_discarded() && raw.dump().find("\"Kexo_") == std::string::npos) continue;
            for (const LoadProblem& p : r.problems) c.problems.push_back(describe(p));
            if (raw.is_discarded()) c.problems.push_back(text);
            out.push_back(std::move(c));
            continue;
        }
        if (!isLightsLevel(*r.scene)) continue;
        c.readable = true;
        c.board = readLightsBoard(*r.scene);
        c.solution = solveLights(c.board.puzzle);
        out.push_back(std::move(c));
    }
    return out;
}

namespace {

std::string joinPaths(const std::vector<std::string>& paths, const std::vector<int>& indices) {
    std::string s;
    for (int i : indices) {
        if (!s.empty()) s += ", ";
        s += paths[size_t(i)];
    }
    return s;
}

} // namespace

// Returns 0 when the build list gave no errors and every level passes ok(), otherwise 1; a list
// without lights levels also gives 0. A failing level does not stop the loop, so the rest are
// still reported.
int runLightsCheck(const std::string& dataDir, std::ostream& out) {
    std::vector<std::string> buildErrors;
    std::vector<LightsLevelCheck> levels = checkLightsLevels(dataDir, buildErrors);
    bool ok = buildErrors.empty();
    for (const std::string& e : buildErrors) out << e << "\n";
    if (levels.empty() && buildErrors.empty()) out << "no lights level in the build list\n";
    for (const LightsLevelCheck& c : levels) {
        out << "[" << c.buildIndex << "] " << c.scenePath << ": ";
        const LightsSolution& s = c.solution;
        // The branches run from the most basic failure upwards. A blocked level has been solved as
        // well, but its taps could not be made in play, so its blockers are printed in their
        // place.
        if (!c.readable) {
            out << "cannot be read\n";
            for (const std::string& p : c.problems) out << "  " << p << "\n";
        } else if (!c.board.blockers.empty()) {
            out << "cannot be played\n";
            for (const std::string& b : c.board.blockers) out << "  " << b << "\n";
        } else if (!s.solvable) {
            out << "unsolvable (" << c.board.bulbPaths.size() << " bulbs, " << c.board.switchPaths.size()
                << " switches)\n";
            if (!s.neverLit.empty()) out << "  never lit: " << joinPaths(c.board.bulbPaths, s.neverLit) << "\n";
            else out << "  cannot all be lit together: " << joinPaths(c.board.bulbPaths, s.conflict) << "\n";
        } else if (s.solvedAtStart) {
            out << "every bulb is lit at load (" << c.board.bulbPaths.size() << " bulbs)\n";
        } else {
            out << "solvable in " << s.taps.size() << (s.taps.size() == 1 ? " tap" : " taps")
                << (s.minimal ? "" : " (not proven fewest)") << " (" << c.board.bulbPaths.size() << " bulbs, "
                << c.board.switchPaths.size() << " switches";
            // Each free switch doubles the number of solutions: 2 free ones give 1u << 2 = 4. The
            // cap of 31 keeps the shift within a 32-bit unsigned value.
            if (s.freeSwitches > 0) out << ", " << (1u << std::min(s.freeSwitches, 31)) << " solutions";
            out << "): " << joinPaths(c.board.switchPaths, s.taps) << "\n";
        }
        for (const std::string& n : c.board.notes) out << "  note: " << n << "\n";
        ok = ok && c.ok();
    }
    return ok ? 0 : 1;
}

} // namespace sb
