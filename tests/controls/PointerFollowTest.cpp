// The object that follows the pointer and the cursor image, under a finger
// moved through the engine's input path.
#include "controls/CursorScript.h"
#include "controls/ObjectToMousePosition.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "tests/controls/ControlsWorld.h"

using namespace sb;
using namespace sbtest;

namespace {

using Follow = ControlsWorld;

} // namespace

// The fixture's view maps 192 pixels to one world unit here, so an offset of (192, -384) from the
// centre must land at (1, -2). The object starts at (0.5, 0.5), away from both targets, so each
// jump shows.
TEST_F(Follow, OnlyXAndYFollowThePointerWhileHeld) {
    ObjectToMousePosition* f = nullptr;
    make("Needle", {0.5f, 0.5f, 4}, [&](SceneObject& o) { f = o.addComponent<ObjectToMousePosition>(); });
    frames(1);
    moveTo(kCentre + Vec2{192, -384});
    frames(2);
    EXPECT_EQ(f->transform().position(), (Vec3{0.5f, 0.5f, 4})) << "not held: it stays";
    // The press comes where the finger already rests, so the object has to jump to the pointer on
    // the press itself, with no further move.
    press(finger);
    frames(1);
    EXPECT_NEAR(f->transform().position().x, 1, 1e-4f);
    EXPECT_NEAR(f->transform().position().y, -2, 1e-4f);
    EXPECT_EQ(f->transform().position().z, 4) << "its depth is kept";
    moveTo(kCentre);
    frames(1);
    EXPECT_NEAR(f->transform().position().x, 0, 1e-4f);
    release();
    frames(1);
    // An object still following would be near x = 500 / 192, about 2.6, so staying at 0 proves
    // that the release ended the hold.
    moveTo(kCentre + Vec2{500, 500});
    frames(2);
    EXPECT_NEAR(f->transform().position().x, 0, 1e-4f) << "released: it stays";
}

TEST_F(Follow, UnderAPerspectiveCameraItSitsUnderTheFinger) {
    camera->orthographic = false;
    ObjectToMousePosition* f = nullptr;
    make("Needle", {0, 0, 6}, [&](SceneObject& o) { f = o.addComponent<ObjectToMousePosition>(); });
    frames(1);
    const Vec2 at{900, 400};
    press(at);
    frames(1);
    // The result is projected back to pixels and compared with the finger, which avoids working
    // out a world position by hand. Together with the exact depth of 6 below, this fixes the
    // object to one point in space.
    const Vec2 seen = screenOf(f->transform().position());
    EXPECT_NEAR(seen.x, at.x, 0.01f);
    EXPECT_NEAR(seen.y, at.y, 0.01f);
    EXPECT_EQ(f->transform().position().z, 6);
    release();
    frames(1);
}

TEST_F(Follow, TheCursorShowsUnderThePointerWhileHeldAndHidesOnRelease) {
    SceneObject* canvas = scene->createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* cursor = scene->createObject("Cursor", &canvas->transform());
    // The object stays inactive while it is put together, so that on activation the rectangle, the
    // image and the script are all in place.
    cursor->setActive(false);
    auto* rect = cursor->addComponent<UiRect>();
    auto* image = cursor->addComponent<UiImage>();
    // The image sits right under the finger, so it is set not to receive the pointer itself.
    image->receivesPointer = false;
    cursor->addComponent<CursorScript>();
    cursor->setActive(true);
    frames(1);
    EXPECT_FALSE(image->enabled()) << "hidden from the first frame";

    press({200, 300});
    frames(1);
    EXPECT_TRUE(image->enabled());
    EXPECT_NEAR(rect->position().x, 200, 1e-3f);
    EXPECT_NEAR(rect->position().y, 300, 1e-3f);
    moveTo({640, 1700});
    frames(1);
    EXPECT_NEAR(rect->position().x, 640, 1e-3f);
    EXPECT_NEAR(rect->position().y, 1700, 1e-3f);
    EXPECT_TRUE(image->enabled());
    // The move and the release both happen before the next frame, so the cursor must hide even
    // though the pointer also moved since the last one.
    moveTo({900, 100});
    release(); // wherever it is let go
    frames(1);
    EXPECT_FALSE(image->enabled());
    frames(2);
    EXPECT_FALSE(image->enabled());
}

// The finger is down for three frames, yet each missing part may be reported once only, not once a
// frame.
TEST_F(Follow, ACursorWithoutAnImageOrACanvasIsOneErrorLineEach) {
    SceneObject* bare = make("Bare", {0, 0, 0}, [](SceneObject& o) { o.addComponent<CursorScript>(); });
    (void)bare;
    frames(1);
    press({100, 100});
    frames(1);
    moveTo({200, 200});
    frames(2);
    release();
    frames(1);
    EXPECT_EQ(log.count(LogLevel::Error, "CursorScript.image"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "CursorScript.position"), 1);
}
