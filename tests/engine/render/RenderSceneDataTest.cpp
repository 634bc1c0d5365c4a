/*
 * Writes small scene and material files into a temporary folder and checks what the loader makes
 * of them. The first test loads a whole room through an Engine and follows shared and inline
 * materials from the JSON, through the components, into the frame the render system fills. The
 * second feeds the scene reader one faulty component at a time and looks at the path and reason of
 * the first problem. The last sets negative values on components in code and expects them to be
 * reset to zero and logged when the object is activated.
 */
#include "RenderTestSupport.h"

#include "engine/core/SceneLoader.h"
#include "engine/render/CircleOutline.h"
#include "engine/render/DirectionalLightRef.h"
#include "engine/render/LineStripRef.h"
#include "engine/render/WorldTextRef.h"

#include <filesystem>
#include <fstream>

using namespace sb;
namespace fs = std::filesystem;

namespace {

// Owns a scratch data folder for as long as one test runs. The test declares it before its Engine,
// so the folder is removed only after the Engine is gone.
struct DataDir {
    fs::path root;
    // The running test's name is part of the folder name, which keeps the tests of this suite out
    // of each other's files.
    DataDir() {
        root = fs::temp_directory_path() /
               ("sb-render-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, so a stale file cannot satisfy or spoil a
        // test.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "materials");
    }
    ~DataDir() { fs::remove_all(root); }
    // The folder part of rel must exist already, because ofstream creates files but not folders.
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it. An existing file is replaced.
    void write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};

// _BaseColor has three channels and _EmissionColor four; the first is expected to come out with
// alpha 1, as (0.9, 0.8, 0.7, 1).
const char* kWall = R"({"type": "MaterialRef", "fields": {
  "colors": {"_BaseColor": [0.9, 0.8, 0.7], "_EmissionColor": [1, 1, 0, 1]},
  "floats": {"_EmissionStrength": 0},
  "mainTexture": "textures/wall.png", "mainTextureScale": [2, 3], "lit": false}})";

// Objects 3, 4 and 8 name the same material file, while Glass carries its material inline and a
// null in its second slot. The names and numbers here are repeated in the expectations of the
// first test, so change both together.
const char* kRoom = R"({"name": "Room", "objects": [
  {"id": 1, "name": "Main Camera", "position": [0, 1, -10],
   "components": [{"type": "ViewCamera", "fields": {"clearColor": [0, 0, 0], "isMain": true}}]},
  {"id": 2, "name": "Sun", "rotation": [50, -30, 0],
   "components": [{"type": "DirectionalLightRef", "fields": {"intensity": 0.8, "ambient": [0.3, 0.3, 0.35]}}]},
  {"id": 3, "name": "WallLeft", "components": [
     {"type": "MeshFilterRef", "fields": {"mesh": "box"}},
     {"type": "RendererRef", "fields": {"materials": [{"asset": "materials/Wall.json"}]}}]},
  {"id": 4, "name": "WallRight", "components": [
     {"type": "MeshFilterRef", "fields": {"mesh": "box"}},
     {"type": "RendererRef", "fields": {"materials": [{"asset": "materials/Wall.json"}]}}]},
  {"id": 5, "name": "Glass", "components": [
     {"type": "MeshFilterRef", "fields": {"mesh": "capsule"}},
     {"type": "RendererRef", "enabled": false, "fields": {"materials": [
        {"colors": {"_BaseColor": [0, 0, 1, 0.5]}, "transparent": true}, null]}}]},
  {"id": 6, "name": "Blast", "components": [
     {"type": "LineStripRef", "fields": {"width": 0.2, "color": [1, 0, 0]}},
     {"type": "CircleOutline", "fields": {"xRadius": 5, "yRadius": 3, "segments": 32, "plane": "xz"}}]},
  {"id": 7, "name": "Label", "components": [
     {"type": "WorldTextRef", "fields": {"text": "Duck", "size": 0.5, "color": [1, 1, 0], "offset": [0, 1, 0]}}]},
  {"id": 8, "name": "Lights", "components": [{"type": "WallPainter", "fields": {"wallMat": {"asset": "materials/Wall.json"}}}]}
]})";

// Stands for game code holding a material named in scene data.
class WallPainter : public Behaviour {
public:
    Ref<MaterialRef> wallMat;
};
// The strings given here must match the "type" and the field key used in kRoom, since the scene
// data finds the class and its member by them.
SB_REGISTER(WallPainter, Behaviour) { t.field("wallMat", &WallPainter::wallMat); }

TEST(RenderSceneData, MaterialFilesAreSharedAndInlineMaterialsBelongToTheirRenderer) {
    Log::setEcho(false);
    DataDir d;
    d.write("materials/Wall.json", kWall);
    d.write("scenes/room.json", kRoom);
    EngineConfig config;
    config.dataDir = d.root.string();
    Engine engine(config);
    RenderSystem render(engine);
    engine.addSystem(&render);
    // startScene(0) below picks this list's first entry. The path is relative to dataDir.
    engine.setBuildList({{"scenes/room.json", "room"}});
    ASSERT_TRUE(engine.startScene(0)) << engine.lastLoadError();
    Scene& s = *engine.activeScene();

    auto* left = s.find("WallLeft")->getComponent<RendererRef>();
    auto* right = s.find("WallRight")->getComponent<RendererRef>();
    MaterialRef* wall = left->sharedMaterial();
    ASSERT_NE(wall, nullptr);
    // Pointer equality is the point: both walls and the WallPainter must hold one object, not
    // equal copies, or the repaint further down would reach only one of them.
    EXPECT_EQ(right->sharedMaterial(), wall);
    EXPECT_EQ(s.find("Lights")->getComponent<WallPainter>()->wallMat.get(), wall);
    EXPECT_EQ(wall->color(), (ColorRgba{0.9f, 0.8f, 0.7f, 1}));
    EXPECT_EQ(wall->getColor("_EmissionColor"), (ColorRgba{1, 1, 0, 1}));
    EXPECT_EQ(wall->getFloat("_EmissionStrength"), 0.0f);
    EXPECT_EQ(wall->mainTexture, "textures/wall.png");
    EXPECT_EQ(wall->mainTextureScale, (Vec2{2, 3}));
    EXPECT_FALSE(wall->lit);

    auto* glass = s.find("Glass")->getComponent<RendererRef>();
    EXPECT_FALSE(glass->enabled());
    // A null entry keeps its slot, so the count is 2 and slot 1 reads back as nullptr.
    ASSERT_EQ(glass->materialCount(), 2);
    EXPECT_TRUE(glass->sharedMaterial(0)->transparent);
    EXPECT_EQ(glass->sharedMaterial(0)->color(), (ColorRgba{0, 0, 1, 0.5f}));
    EXPECT_EQ(glass->sharedMaterial(1), nullptr);
    // The mesh name in the data must lead to the very same mesh object that builtinMesh returns.
    EXPECT_EQ(s.find("Glass")->getComponent<MeshFilterRef>()->meshData(), builtinMesh(BuiltinMesh::Capsule).get());

    // Game code changing the shared wall colour repaints both walls.
    s.find("Lights")->getComponent<WallPainter>()->wallMat->setColor({0, 0.5f, 0, 1});
    engine.frame(1.0 / 60);
    const RenderFrame& f = render.frame();
    ASSERT_EQ(f.meshes.size(), 2u) << "the glass renderer starts disabled";
    EXPECT_EQ(f.meshes[0].material.color, (ColorRgba{0, 0.5f, 0, 1}));
    EXPECT_EQ(f.meshes[1].material.color, (ColorRgba{0, 0.5f, 0, 1}));
    EXPECT_FALSE(f.meshes[0].material.lit);
    EXPECT_NE(f.meshes[0].material.texture, kNoTexture);
    EXPECT_NEAR(f.light.intensity, 0.8f, 1e-6f);
    // The expected direction is worked out from the same angles as the Sun object's rotation in
    // kRoom: the light shines along its object's forward axis.
    const Vec3 sun = Quat::fromEuler(50, -30, 0) * Vec3::forward();
    EXPECT_NEAR(f.light.direction.x, sun.x, 1e-5f);
    EXPECT_NEAR(f.light.direction.y, sun.y, 1e-5f);

    auto* outline = s.find("Blast")->getComponent<CircleOutline>();
    EXPECT_EQ(outline->plane, OutlinePlane::XZ);
    ASSERT_EQ(f.lines.size(), 1u);
    // 32 segments give 32 points, and the closed loop adds its first point again at the end: 33.
    EXPECT_EQ(f.lines[0].pointCount, 33u);
    EXPECT_EQ(f.lines[0].width, 0.2f);
    ASSERT_EQ(f.worldTexts.size(), 1u);
    EXPECT_EQ(f.text(f.worldTexts[0].text), "Duck");
    // render is declared after engine and so is destroyed first; it is unregistered here while
    // both still exist.
    engine.removeSystem(&render);
}

TEST(RenderSceneData, BadMaterialsAndMeshNamesRefuseTheSceneWithTheirPath) {
    Log::setEcho(false);
    DataDir d;
    d.write("materials/Broken.json", R"({"type": "MaterialRef", "fields": {"colors": {"_BaseColor": "red"}}})");
    // path and reason are fragments searched for in the reported problem, so the full path may
    // carry more in front, such as the object and component it belongs to.
    struct Case {
        const char* name;
        const char* component;
        const char* path;
        const char* reason;
    } cases[] = {
        {"unknown mesh", R"({"type": "MeshFilterRef", "fields": {"mesh": "teapot"}})", "fields/mesh", "teapot"},
        {"unknown inline field",
         R"({"type": "RendererRef", "fields": {"materials": [{"colour": {"_BaseColor": [1, 0, 0]}}]}})",
         "fields/materials/0/colour", "unknown material field"},
        {"inline value of the wrong type",
         R"({"type": "RendererRef", "fields": {"materials": [{"floats": {"_EmissionStrength": "high"}}]}})",
         "fields/materials/0/floats/_EmissionStrength", ""},
        {"a table that is not one", R"({"type": "RendererRef", "fields": {"materials": [{"colors": [1, 0, 0]}]}})",
         "fields/materials/0/colors", "named values"},
        {"broken material file",
         R"({"type": "RendererRef", "fields": {"materials": [{"asset": "materials/Broken.json"}]}})",
         "fields/materials/0", "Broken.json"},
        {"missing material file",
         R"({"type": "RendererRef", "fields": {"materials": [{"asset": "materials/Nope.json"}]}})",
         "fields/materials/0", "Nope.json"},
        {"unknown outline plane", R"({"type": "CircleOutline", "fields": {"plane": "yz"}})", "fields/plane", "yz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same scene file, with the faulty component as the only one on
        // its only object.
        d.write("scenes/bad.json",
                std::string(R"({"objects": [{"id": 1, "name": "Thing", "components": [)") + c.component + "]}]}");
        // The reader is called directly, without an Engine, so the problems come back as data
        // instead of through a failed scene start.
        auto r = readSceneFile(nullptr, d.root.string(), "scenes/bad.json", 1);
        EXPECT_EQ(r.scene, nullptr);
        ASSERT_FALSE(r.problems.empty());
        // Reading the first entry is sound only because of the ASSERT above. For a bad material
        // file the path points at the slot that names the file, and the reason names the file
        // itself.
        const LoadProblem& p = r.problems[0];
        EXPECT_NE(p.path.find(c.path), std::string::npos) << p.path;
        EXPECT_NE(p.reason.find(c.reason), std::string::npos) << p.reason;
    }
}

TEST(RenderSceneData, NegativeSizesAreReportedAndDrawnAsNothing) {
    LogCapture log;
    Log::setEcho(false);
    Engine engine;
    Scene& s = engine.startEmptyScene();
    // Values as scene data would give them, checked as the components come up.
    SceneObject* p = s.createObject("Odd");
    // The object stays inactive while the bad values are set, so the check made on activation sees
    // them and not the defaults.
    p->setActive(false);
    auto* l2 = p->addComponent<LineStripRef>();
    l2->width = -1;
    auto* t2 = p->addComponent<WorldTextRef>();
    t2->size = -2;
    auto* d2 = p->addComponent<DirectionalLightRef>();
    d2->intensity = -3;
    p->setActive(true);
    EXPECT_EQ(l2->width, 0);
    EXPECT_EQ(t2->size, 0);
    EXPECT_EQ(d2->intensity, 0);
    // One message per bad field: a second one would mean that the value was checked again before
    // it was put right.
    EXPECT_EQ(log.count(LogLevel::Error, "width"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "size"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "intensity"), 1);
}

} // namespace
