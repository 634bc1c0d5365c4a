/*
 * Writes scene JSON into a temporary folder and checks what the engine makes of it. One test
 * starts a full menu scene and follows it through the visibility trace, resolved references,
 * layout and draw list to a queued press that calls a bound operation. The other gives the scene
 * reader unknown enum names and checks the problems it returns. Both read from disk, so the folder
 * has to be created and the file written before anything is loaded.
 */
#include "UiTestSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/UiButton.h"

#include <filesystem>
#include <fstream>

using namespace sb;
using sbtest::PressProbe;
namespace fs = std::filesystem;

namespace {

// Temporary data folder, removed again by the destructor. The running test's name is part of the
// path, so the two tests do not share a folder, and anything left by an aborted run is deleted
// before the folder is made. current_test_info() is null outside a running test, so create this
// inside a test body.
struct DataDir {
    fs::path root;
    DataDir() {
        root = fs::temp_directory_path() /
               ("sb-ui-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
    }
    ~DataDir() { fs::remove_all(root); }
    // `rel` has to lie in a folder that exists, since an ofstream creates none; the constructor
    // makes "scenes". The temporary stream closes at the end of the statement, so the text is on
    // disk when this returns.
    void write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};

// The ids carry the references: the button's onClick target 9 is the Probe object and the stick's
// handle 5 is its Knob. Both point at objects that come later in the text, so loading has to
// resolve them without relying on order.
const char* kMenuScene = R"({"name": "Menu", "objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "Canvas", "fields": {"matchWidthOrHeight": 0}}],
   "children": [
     {"id": 2, "name": "StartPanel", "components": [
        {"type": "UiRect", "fields": {"anchorLowerLeft": [0, 0], "anchorUpperRight": [1, 1], "size": [0, 0]}},
        {"type": "UiImage", "fields": {"color": [0, 0, 0, 0.5]}}],
      "children": [
        {"id": 3, "name": "PlayButton", "components": [
           {"type": "UiRect", "fields": {"anchorLowerLeft": [0.5, 0], "anchorUpperRight": [0.5, 0], "pivot": [0.5, 0],
                                         "offset": [0, 200], "size": [400, 150]}},
           {"type": "UiImage", "fields": {"fillMethod": "Radial", "fillOrigin": "Top"}},
           {"type": "UiButton", "fields": {"onClick": [{"target": 9, "behaviour": "PressProbe", "op": "Poke"}]}}],
         "children": [
           {"name": "Label", "components": [
              {"type": "UiRect", "fields": {"anchorLowerLeft": [0, 0], "anchorUpperRight": [1, 1], "size": [0, 0]}},
              {"type": "UiText", "fields": {"text": "PLAY", "fontSize": 64, "alignment": "LowerRight",
                                            "bold": true}}]}]}]},
     {"id": 4, "name": "Stick", "components": [
        {"type": "UiRect", "fields": {"anchorLowerLeft": [0.5, 0], "anchorUpperRight": [0.5, 0], "offset": [0, 700],
                                      "size": [300, 300]}},
        {"type": "UiImage", "fields": {}},
        {"type": "ScreenJoystick", "fields": {"handle": 5, "deadZone": 0.1, "axes": "Horizontal"}}],
      "children": [
        {"id": 5, "name": "Knob", "components": [{"type": "UiRect", "fields": {}}, {"type": "UiImage"}]}]},
     {"id": 6, "name": "GameOver", "active": false, "components": [{"type": "UiRect"}]}]},
  {"id": 9, "name": "Probe", "components": [{"type": "PressProbe"}]}
]})";

} // namespace

TEST(UiSceneData, ACanvasFromSceneDataLaysOutReportsAndClicksThroughItsBindings) {
    Log::setEcho(false);
    DataDir d;
    d.write("scenes/menu.json", kMenuScene);
    EngineConfig config;
    config.dataDir = d.root.string();
    Engine engine(config);
    UiSystem ui(engine);
    engine.addSystem(&ui);
    engine.setBuildList({{"scenes/menu.json", "menu"}});
    // Has to be recording before startScene, because the visibility lines checked below are
    // written while the scene starts.
    sbtest::TraceLines trace;
    ASSERT_TRUE(engine.startScene(0)) << engine.lastLoadError();
    // What is on screen at the start is reported; the hidden game-over panel is not.
    EXPECT_EQ(trace.visible(), (std::vector<std::string>{"Canvas/StartPanel=true", "Canvas/StartPanel/PlayButton=true",
                                                         "Canvas/StartPanel/PlayButton/Label=true", "Canvas/Stick=true",
                                                         "Canvas/Stick/Knob=true"}));
    Scene& s = *engine.activeScene();
    SceneObject* play = s.find("Canvas/StartPanel/PlayButton");
    ASSERT_TRUE(play);
    auto* stick = s.find("Canvas/Stick")->getComponent<ScreenJoystick>();
    ASSERT_TRUE(stick);
    // The data gives just the object id 5; the handle field ends up holding that object's UiRect
    // component.
    EXPECT_EQ(stick->handle.get(), s.find("Canvas/Stick/Knob")->getComponent<UiRect>());
    EXPECT_EQ(stick->axes, JoystickAxes::Horizontal);

    engine.frame(1.0 / 60);
    const UiDraw* button = ui.drawList().find(*play, UiKind::Image);
    ASSERT_TRUE(button);
    // Anchors, pivot and offset worked through on a 1080 wide screen: x = 0.5 * 1080 + 0 - 0.5 *
    // 400 = 340, and y = 0 + 200 - 0 * 150 = 200.
    EXPECT_EQ(button->rect, (ScreenRect{340, 200, 400, 150}));
    EXPECT_EQ(button->fillMethod, FillMethod::Radial);
    EXPECT_EQ(button->fillOrigin, FillOrigin::Top);
    const UiDraw* label = ui.drawList().find(*s.find("Canvas/StartPanel/PlayButton/Label"), UiKind::Text);
    ASSERT_TRUE(label);
    // The single scene value "LowerRight" is split into a horizontal and a vertical alignment.
    EXPECT_EQ(label->alignH, TextAlignH::Right);
    EXPECT_EQ(label->alignV, TextAlignV::Bottom);

    // The scripted "click" path: press and release on the element's centre.
    Vec2 centre = ui.elementCenter(*play);
    // 340 + 400 / 2 = 540 and 200 + 150 / 2 = 275.
    EXPECT_EQ(centre, (Vec2{540, 275}));
    engine.input().queuePointer(true, centre);
    engine.frame(1.0 / 60);
    engine.input().queuePointer(false, centre);
    engine.frame(1.0 / 60);
    EXPECT_EQ(s.find("Probe")->getComponent<PressProbe>()->pokes, 1);
    // `ui` was declared after `engine` and so is destroyed first; the engine must let go of the
    // pointer while it is still valid.
    engine.removeSystem(&ui);
}

TEST(UiSceneData, UnknownEnumNamesRefuseTheScene) {
    Log::setEcho(false);
    DataDir d;
    d.write("scenes/bad.json", R"({"objects": [{"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"id": 2, "components": [{"type": "UiImage", "fields": {"fillMethod": "Diagonal"}},
                                              {"type": "UiText", "fields": {"alignment": "Somewhere"}}]}]}]})");
    // Reads the file directly, without an engine, so the refusal can be examined through the
    // returned problems.
    auto r = readSceneFile(nullptr, d.root.string(), "scenes/bad.json", 1);
    EXPECT_FALSE(r.scene);
    std::string all;
    for (auto& p : r.problems) all += describe(p) + "\n";
    // Problems are located by zero-based path: the image is component 0 and the text component 1
    // of the first child. Looking for both paths proves that reading goes on after the first bad
    // value.
    EXPECT_NE(all.find("/objects/0/children/0/components/0/fields/fillMethod"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown value \"Diagonal\""), std::string::npos) << all;
    EXPECT_NE(all.find("/objects/0/children/0/components/1/fields/alignment"), std::string::npos) << all;
}
