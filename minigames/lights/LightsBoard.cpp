/*
 * Judges lights levels without playing them. readLightsBoard turns a scene into a puzzle of bulbs
 * and the switches that flip them, following the same listeners a tap would run, and solveLights
 * decides whether it can be won. Two users share that path: the check registered with the scene
 * loader, which also compares the drawn cables with the wiring, and runLightsCheck, which reports
 * on the lights levels in the build list. Bulbs and switches are passed around as indices, so the
 * path lists and the puzzle must keep the same order.
 */
#include "minigames/lights/LightsBoard.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider3D.h"
#include "minigames/lights/Kexo_LevelController.h"
#include "minigames/lights/Kexo_Light.h"
#include "minigames/lights/Kexo_Switch.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace sb {

namespace {

// Linear search by address; -1 when the item is not in the list, which callers use to tell active
// objects from the rest.
template <class T>
int indexOf(const std::vector<T*>& list, const T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) return int(i);
    return -1;
}

// Where a tap on one switch lands: flips per bulb (by the level controller's bulb index).
class TapEffects {
public:
    // The list is kept by reference and must outlive this object. A bulb that names a switch twice
    // is entered twice under it, giving two flips per tap as in play.
    explicit TapEffects(const std::vector<Kexo_Light*>& lights) : lights_(lights) {
        // Only bulbs that get their first frame subscribe to their switches.
        for (Kexo_Light* l : lights)
            if (l->enabled())
                for (const Ref<Kexo_Switch>& s : l->connectedSwitchs)
                    if (Kexo_Switch* sw = s.get()) wiredTo_[sw].push_back(indexOf(lights_, l));
    }

    // Adds the bulb flips of a tap on `s` to `flips` (one entry per flip).
    void tap(Kexo_Switch* s, std::vector<int>& flips) {
        // tapping_ holds the chain of switches being tapped now, the counterpart of toggling_ in
        // Kexo_Switch. If A taps B and B taps A, the inner tap on A adds nothing, but B's own
        // bulbs still count.
        if (std::find(tapping_.begin(), tapping_.end(), s) != tapping_.end()) return; // refused in play too
        tapping_.push_back(s);
        // Scene-data listeners run before the bulbs' own subscriptions; the order
        // does not change the sum.
        for (const EventBinding& b : s->onToggleSwitch.bindings()) {
            if (!b.op) continue;
            // Ops are matched by the names under which Kexo_Light and Kexo_Switch register them;
            // renaming one there without changing it here would silently drop its flips from the
            // board.
            if (b.op->name == "ToggleLight")
                if (auto* l = dynamic_cast<Kexo_Light*>(b.target.get())) {
                    int i = indexOf(lights_, l);
                    // A target that is not among the active bulbs has no index on the board, so
                    // its flip is left out.
                    if (i >= 0) flips.push_back(i);
                }
            // The recursion works out the other switch's complete tap, including switches that no
            // press can reach themselves.
            if (b.op->name == "ToggleButton")
                if (auto* other = dynamic_cast<Kexo_Switch*>(b.target.get())) tap(other, flips);
        }
        if (auto it = wiredTo_.find(s); it != wiredTo_.end())
            flips.insert(flips.end(), it->second.begin(), it->second.end());
        // Taken off again once its tap is complete, so a switch named by two listeners is tapped
        // twice, one after the other, and only nested repeats are refused.
        tapping_.pop_back();
    }

private:
    const std::vector<Kexo_Light*>& lights_;
    std::unordered_map<const Kexo_Switch*, std::vector<int>> wiredTo_;
    std::vector<Kexo_Switch*> tapping_;
};

} // namespace

bool isLightsLevel(const Scene& scene) {
    // Either one is enough: a scene with bulbs but no controller still counts as a lights level,
    // so the missing controller gets reported instead of the scene being passed over.
    return scene.findObjectOfType<Kexo_LevelController>(true) || scene.findObjectOfType<Kexo_Light>(true);
}

LightsBoard readLightsBoard(const Scene& scene) {
    LightsBoard board;
    // What the behaviours find in play: findObjectsOfType over the active objects.
    std::vector<Kexo_Light*> lights = scene.findObjectsOfType<Kexo_Light>();
    std::vector<Kexo_Switch*> found = scene.findObjectsOfType<Kexo_Switch>();
    std::vector<Kexo_LevelController*> controllers = scene.findObjectsOfType<Kexo_LevelController>();

    // Blockers make the level fail whatever the solver says; notes are only printed and leave the
    // verdict alone.
    if (controllers.empty()) board.blockers.push_back("no active Kexo_LevelController: nothing checks the board");
    else if (!controllers.front()->hasStarted)
        board.blockers.push_back(controllers.front()->object().path() + ": hasStarted is off, so every tap is refused");
    if (controllers.size() > 1)
        board.notes.push_back(std::to_string(controllers.size()) +
                              " level controllers; the switches answer to the first, " +
                              controllers.front()->object().path());

    // A press reaches a switch through a collider on its own object.
    std::vector<Kexo_Switch*> tappable;
    // Only switches that can be pressed become moves for the solver. The others are noted, and
    // still take part when a listener of a pressable switch taps them.
    for (Kexo_Switch* s : found) {
        Collider3D* c = s->object().getComponent<Collider3D>();
        if (!s->enabled()) board.notes.push_back(s->object().path() + ": the switch is disabled and takes no press");
        else if (!c || !c->enabled())
            board.notes.push_back(s->object().path() + ": no enabled collider on the switch, so no press reaches it");
        else tappable.push_back(s);
    }

    // This loop fixes the bulb numbering: bulbPaths[i], puzzle.bulbs[i] and lights[i] are the same
    // bulb, and TapEffects returns indices into that same list. Disabled bulbs keep their place,
    // so skipping one here would shift all the later ones.
    for (Kexo_Light* l : lights) {
        board.bulbPaths.push_back(l->object().path());
        LightsPuzzle::Bulb bulb;
        bulb.isOn = l->isOn;
        board.puzzle.bulbs.push_back(bulb);
        if (!l->enabled()) board.notes.push_back(l->object().path() + ": the bulb is disabled, so no switch flips it");
        // The search is in found, not in tappable, so a switch that is active but disabled or
        // without a collider is not reported a second time here.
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
        // Turns flips per switch into switches per bulb. For switch 1 with flips {2, 0, 2}, bulb 0
        // gets one entry of 1 and bulb 2 gets two.
        for (int b : flips) board.puzzle.bulbs[size_t(b)].switches.push_back(int(s));
    }
    return board;
}

namespace {

// How far (in world units) a wire's end may stop short of what it connects.
constexpr float kWireReach = 0.5f;

// Distance in the board's plane (x, y) from a point to a wire segment, taken as
// its box: the world position with the world scale as its size.
float distanceToWire(Vec3 p, const SceneTransform& wire) {
    // A point inside the box is at distance 0. A wire centred at x = 2 with scale 4 covers 0 to 4,
    // so a point at x = 4.3 level with it is 0.3 away and within kWireReach, while one at x = 5 is
    // not. The absolute scale lets mirrored wires measure the same.
    Vec3 c = wire.position(), s = wire.worldScale();
    float dx = std::max(std::fabs(p.x - c.x) - std::fabs(s.x) / 2, 0.0f);
    float dy = std::max(std::fabs(p.y - c.y) - std::fabs(s.y) / 2, 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

} // namespace

std::vector<std::string> checkLightsCables(const Scene& scene, const LightsBoard& board) {
    std::vector<std::string> out;
    std::vector<const SceneObject*> cableGroups;
    scene.forEachObject([&](SceneObject& o) {
        if (o.name == "Cables") cableGroups.push_back(&o);
    });
    // A level without any "Cables" object is not held to this check; without the early return,
    // every switch that flips a bulb would be reported below as having no cable.
    if (cableGroups.empty()) return out;
    auto positionOf = [&](const std::string& path) -> std::optional<Vec3> {
        SceneObject* o = scene.find(path);
        if (!o) return std::nullopt;
        return o->transform().position();
    };
    std::vector<bool> cabled(board.switchPaths.size(), false);
    for (const SceneObject* group : cableGroups)
        for (SceneTransform* cable : group->transform().children()) {
            // Each child of a group is one cable and that child's own children are its wires. A
            // cable without wires has nothing to measure and is passed over.
            const std::vector<SceneTransform*>& wires = cable->children();
            if (wires.empty()) continue;
            // One wire within reach is enough. A path that finds no object counts as not touched.
            auto touches = [&](const std::string& path) {
                std::optional<Vec3> p = positionOf(path);
                if (!p) return false;
                for (const SceneTransform* w : wires)
                    if (distanceToWire(*p, *w) <= kWireReach) return true;
                return false;
            };
            std::string name = cable->object().path();
            std::vector<int> switches;
            for (size_t s = 0; s < board.switchPaths.size(); ++s)
                if (touches(board.switchPaths[s])) switches.push_back(int(s));
            // A cable's bulbs can only be compared with the wiring of one switch, so with none or
            // several the comparison is skipped. The switches it touches are not marked as cabled
            // and may be reported again in the last loop.
            if (switches.size() != 1) {
                std::vector<std::string> names;
                for (int s : switches) names.push_back(board.switchPaths[size_t(s)]);
                out.push_back(
                    "cable " + name +
                    (switches.empty() ? " touches no switch" : " touches several switches: " + joined(names)));
                continue;
            }
            int s = switches.front();
            cabled[size_t(s)] = true;
            std::vector<std::string> missing, extra;
            for (size_t b = 0; b < board.bulbPaths.size(); ++b) {
                // Each cable is compared on its own with everything its switch flips. If the
                // switch flips bulbs 0 and 1 and the cable reaches 1 and 2, bulb 0 is missing and
                // bulb 2 is extra, which gives two messages.
                const std::vector<int>& wired = board.puzzle.bulbs[b].switches;
                bool flips = std::find(wired.begin(), wired.end(), s) != wired.end();
                bool reached = touches(board.bulbPaths[b]);
                if (flips && !reached) missing.push_back(board.bulbPaths[b]);
                if (!flips && reached) extra.push_back(board.bulbPaths[b]);
            }
            const std::string& sw = board.switchPaths[size_t(s)];
            if (!missing.empty())
                out.push_back("cable " + name + " of " + sw + " does not reach " + joined(missing) +
                              ", which it flips");
            if (!extra.empty())
                out.push_back("cable " + name + " of " + sw + " reaches " + joined(extra) + ", which it does not flip");
        }
    for (size_t s = 0; s < board.switchPaths.size(); ++s) {
        bool wiredToAny = false;
        for (const auto& b : board.puzzle.bulbs)
            wiredToAny = wiredToAny || std::find(b.switches.begin(), b.switches.end(), int(s)) != b.switches.end();
        // A switch that flips no bulb needs no cable.
        if (wiredToAny && !cabled[s]) out.push_back("no cable shows the wiring of " + board.switchPaths[s]);
    }
    return out;
}

std::vector<std::string> lightsLoadProblems(const Scene& scene) {
    std::vector<std::string> out;
    if (!isLightsLevel(scene)) return out;
    LightsBoard board = readLightsBoard(scene);
    // The cables are how a player reads the puzzle: they must show the wiring.
    out = checkLightsCables(scene, board);
    LightsSolution solution = solveLights(board.puzzle);
    std::string why;
    // Only the first reason that applies is given, after any cable messages. Blockers come first
    // because a solution means nothing on a board whose taps are refused or never checked.
    if (!board.blockers.empty()) {
        why = "cannot be played: " + board.blockers.front();
    } else if (!solution.solvable) {
        bool never = !solution.neverLit.empty();
        // Bulbs that can never be lit are named in preference to a conflict, since each of them is
        // enough to make the board unsolvable.
        why = never ? "the lights board cannot be solved: never lit: "
                    : "the lights board cannot be solved: cannot all be lit together: ";
        const std::vector<int>& bulbs = never ? solution.neverLit : solution.conflict;
        for (size_t i = 0; i < bulbs.size(); ++i) why += (i ? ", " : "") + board.bulbPaths[size_t(bulbs[i])];
    } else if (solution.solvedAtStart) {
        why = "every bulb is lit at load: the level is won before a tap";
    }
    if (!why.empty()) out.push_back(why);
    return out;
}

namespace {
// The loader refuses a lights level that cannot be won, as the validator reports it.
[[maybe_unused]] const bool lightsCheckAdded = [] {
    // Runs while the program's static objects are initialised, so no explicit call is needed; the
    // returned true only gives the constant a value.
    addSceneCheck("lights board", lightsLoadProblems);
    return true;
}();
} // namespace

bool LightsLevelCheck::ok() const {
    // The same four conditions, in the same order, choose the line printed by runLightsCheck; a
    // new one belongs in both places.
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
    // The order of the tests matters: build["scenes"] on a non-const object would insert a null
    // entry if the key were absent, and on an array it would throw.
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) {
        buildErrors.push_back("build.json: needs a \"scenes\" list");
        return out;
    }
    const nlohmann::json& scenes = build["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string()) {
            // A bad entry is reported and the rest are still checked. The index keeps counting, so
            // in ["a", 5, "b"] the scene "b" stays number 2.
            buildErrors.push_back("build.json: entry " + std::to_string(i) + " is not a scene path");
            continue;
        }
        std::string path = scenes[i].get<std::string>();
        // The board is judged below, in this command's words.
        SceneFileResult r = readSceneFile(nullptr, dataDir, path, int(i), nullptr, false);
        LightsLevelCheck c;
        c.buildIndex = int(i);
        c.scenePath = path;
        if (!r.scene) {
            // Only a scene that names the puzzle's behaviours is a lights level we failed to read.
            std::string text;
            nlohmann::json raw = readDataJson(dataDir, path, text);
            // The opening quote in the pattern limits the match to JSON strings that begin with
            // Kexo_. A file that parses and has none is skipped as some other kind of level; one
            // that does not parse cannot be ruled out, so it is reported with the parser's
            // message.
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

// Keeps the order of the indices, not of the paths: {2, 0} gives the third path, then the first.
std::string joinPaths(const std::vector<std::string>& paths, const std::vector<int>& indices) {
    std::string s;
    for (int i : indices) {
        if (!s.empty()) s += ", ";
        s += paths[size_t(i)];
    }
    return s;
}

} // namespace

int runLightsCheck(const std::string& dataDir, std::ostream& out) {
    std::vector<std::string> buildErrors;
    std::vector<LightsLevelCheck> levels = checkLightsLevels(dataDir, buildErrors);
    bool ok = buildErrors.empty();
    for (const std::string& e : buildErrors) out << e << "\n";
    // An empty result is only good news when the build list itself was readable; this case still
    // returns 0.
    if (levels.empty() && buildErrors.empty()) out << "no lights level in the build list\n";
    for (const LightsLevelCheck& c : levels) {
        out << "[" << c.buildIndex << "] " << c.scenePath << ": ";
        const LightsSolution& s = c.solution;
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
            // Reached only when c.ok() holds, because the branches above have taken every way it
            // can fail.
            out << "solvable in " << s.taps.size() << (s.taps.size() == 1 ? " tap" : " taps")
                << (s.minimal ? "" : " (not proven fewest)") << " (" << c.board.bulbPaths.size() << " bulbs, "
                << c.board.switchPaths.size() << " switches";
            // Each free switch doubles the number of solutions, so 3 of them give 8. The cap at 31
            // keeps the shift defined for a 32-bit unsigned value; beyond it the printed number
            // stays at 2147483648.
            if (s.freeSwitches > 0) out << ", " << (1u << std::min(s.freeSwitches, 31)) << " solutions";
            out << "): " << joinPaths(c.board.switchPaths, s.taps) << "\n";
        }
        for (const std::string& n : c.board.notes) out << "  note: " << n << "\n";
        // One failing level makes the whole run return 1, but the loop goes on so that every level
        // gets its line.
        ok = ok && c.ok();
    }
    return ok ? 0 : 1;
}

} // namespace sb
