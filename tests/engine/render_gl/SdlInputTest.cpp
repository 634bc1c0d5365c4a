// The window's input, fed with events pushed into SDL's own queue: no display
// is needed, and the headless context converts coordinates as a window of the
// screen's size would.
#include "RenderGlTestSupport.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render_gl/SdlInput.h"

#include <SDL.h>

using namespace sb;

namespace {

// The helpers only push raw events into SDL's queue. Nothing reaches `input` until step(), so all
// events pushed before one step() count as happening in the same frame. The queue belongs to the
// whole process, not to the fixture, which is why SetUp() empties it.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        sdl = std::make_unique<SdlInput>(sb::testing::sharedContext());
        sdl->pump(input); // drop whatever an earlier test left
    }
    // SDL_PushEvent copies the event into the queue, so the helpers can build it on the stack. A
    // non-zero `repeat` marks the auto-repeat of a held key.
    void key(SDL_Keycode k, bool down, int repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.repeat = Uint8(repeat);
        SDL_PushEvent(&e);
    }
    // Motion and button events keep their position in different members of the SDL_Event union, so
    // the type decides which one is filled. `button` has no effect on a motion.
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1, with y going down.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // One frame of input: pump() has to run before sample(), or the queued events would show up a
    // frame late.
    SdlInput::WindowEvents step() {
        SdlInput::WindowEvents ev = sdl->pump(input);
        input.sample();
        return ev;
    }
    // Null when no current touch has that number, so the tests look touches up again after each
    // step().
    const Touch* touch(int finger) const {
        for (const Touch& t : input.touches())
            if (t.finger == finger) return &t;
        return nullptr;
    }

    Input input;
    std::unique_ptr<SdlInput> sdl;
};

TEST_F(WindowInput, KeysArriveByOurNamesAndRepeatsAreDropped) {
    struct Case {
        SDL_Keycode sdl;
        const char* name;
    } cases[] = {{SDLK_F1, "F1"},
                 {SDLK_F12, "F12"},
                 {SDLK_SPACE, "Space"},
                 {SDLK_RETURN, "Return"},
                 {SDLK_KP_ENTER, "Return"},
                 {SDLK_ESCAPE, "Escape"},
                 {SDLK_q, "Q"},
                 {SDLK_v, "V"},
                 {SDLK_0, "0"},
                 {SDLK_9, "9"},
                 {SDLK_LEFT, "LeftArrow"},
                 {SDLK_DOWN, "DownArrow"},
                 {SDLK_LCTRL, "LeftControl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.sdl, true);
        step();
        EXPECT_TRUE(input.keyDown(c.name));
        key(c.sdl, true, 1);
        step();
        EXPECT_FALSE(input.keyDown(c.name)) << "a held key's repeat is not a new press";
        EXPECT_TRUE(input.key(c.name));
        // Released before the next row: two rows share the name "Return", and the second must
        // start from a key that is up.
        key(c.sdl, false);
        step();
        EXPECT_TRUE(input.keyUp(c.name));
    }
    // Arrows and WASD drive the named axes.
    key(SDLK_d, true);
    key(SDLK_UP, true);
    step();
    EXPECT_EQ(input.axis("Horizontal"), 1);
    EXPECT_EQ(input.axis("Vertical"), 1);
    // No step() yet: these releases arrive in the same frame as the unnamed keys below, and the
    // axis must read 0 after it.
    key(SDLK_d, false);
    key(SDLK_UP, false);
    // Keys without a name of ours are ignored.
    key(SDLK_F13, true);
    key(SDLK_CAPSLOCK, true);
    step();
    EXPECT_EQ(input.axis("Horizontal"), 0);
}

TEST_F(WindowInput, TheMouseButtonIsThePrimaryPointerInScreenPixels) {
    // SDL counts y down from the top of a screen 640 pixels high, so 40 becomes 640 - 40 = 600.
    mouse(SDL_MOUSEMOTION, 30, 40);
    step();
    EXPECT_EQ(input.pointerPosition(), (Vec3{30, 600, 0})) << "y counts up from the bottom";
    EXPECT_FALSE(input.pointerHeld());

    mouse(SDL_MOUSEBUTTONDOWN, 100, 140);
    step();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.buttonDown("Fire1"));
    EXPECT_EQ(input.pointerPosition(), (Vec3{100, 500, 0}));
    mouse(SDL_MOUSEMOTION, 120, 160);
    mouse(SDL_MOUSEBUTTONDOWN, 120, 160, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONUP, 120, 160, SDL_BUTTON_RIGHT);
    step();
    EXPECT_TRUE(input.pointerHeld()) << "other buttons do not touch the pointer";
    EXPECT_FALSE(input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), (Vec3{120, 480, 0}));
    // The release moves the pointer by itself, with no motion event before it: y becomes 640 - 165
    // = 475.
    mouse(SDL_MOUSEBUTTONUP, 125, 165);
    step();
    EXPECT_TRUE(input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), (Vec3{125, 475, 0}));
}

TEST_F(WindowInput, FingersGetTheLowestFreeNumberAndScreenPositions) {
    // SDL's ids can be any number; ours follow the order of arrival, so 9001 becomes finger 0 and
    // 77 finger 1. On the 360 by 640 screen (0.5, 0.25) lands at 180 and 640 * 0.75 = 480.
    finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 77, 0.1f, 0.9f);
    step();
    ASSERT_EQ(input.touchCount(), 2);
    ASSERT_TRUE(touch(0) && touch(1));
    EXPECT_EQ(touch(0)->position, (Vec2{180, 480}));
    EXPECT_EQ(touch(0)->phase, Touch::Phase::Began);
    EXPECT_NEAR(touch(1)->position.x, 36, 1e-3f);
    EXPECT_NEAR(touch(1)->position.y, 64, 1e-3f);

    finger(SDL_FINGERMOTION, 77, 0.2f, 0.9f);
    finger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
    step();
    EXPECT_EQ(touch(1)->phase, Touch::Phase::Moved);
    EXPECT_NEAR(touch(1)->position.x, 72, 1e-3f);
    // A lifted finger is still listed for the frame in which it ends.
    EXPECT_EQ(touch(0)->phase, Touch::Phase::Ended);

    // Finger 0 is free again: the next finger down takes it.
    finger(SDL_FINGERDOWN, 5, 0.75f, 0.5f);
    step();
    // Finger 1 is still down and the new one has joined it; the touch that ended last frame no
    // longer counts.
    ASSERT_EQ(input.touchCount(), 2);
    ASSERT_TRUE(touch(0));
    EXPECT_EQ(touch(0)->position, (Vec2{270, 320}));
    EXPECT_EQ(touch(1)->phase, Touch::Phase::Stationary);

    // Motion or release of a finger never seen down is ignored.
    finger(SDL_FINGERMOTION, 1234, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 1234, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 5, 0.75f, 0.5f);
    finger(SDL_FINGERUP, 77, 0.2f, 0.9f);
    step();
    // The first step still lists the two lifted fingers as ended; the second finds none.
    step();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(WindowInput, ClosingAndFocusAreReported) {
    SdlInput::WindowEvents ev = step();
    EXPECT_FALSE(ev.quit);
    EXPECT_FALSE(ev.focusChanged);
    EXPECT_TRUE(ev.focused);

    window(SDL_WINDOWEVENT_FOCUS_LOST);
    ev = step();
    EXPECT_TRUE(ev.focusChanged);
    EXPECT_FALSE(ev.focused);
    EXPECT_FALSE(sdl->focused());
    ev = step();
    EXPECT_FALSE(ev.focusChanged) << "reported once";

    // Lost and regained within one frame is no change.
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The window was out of focus before this step, so the three events come down to one change,
    // to focused. Only the states before and after the step are compared.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    ev = step();
    EXPECT_TRUE(ev.focusChanged);
    EXPECT_TRUE(ev.focused);

    // A phone sending the app to the background pauses it the same way.
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&bg);
    ev = step();
    EXPECT_TRUE(ev.focusChanged);
    EXPECT_FALSE(ev.focused);
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&bg);
    EXPECT_TRUE(step().focused);

    window(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(step().quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(step().quit);
    // The request to quit is reported by one pump only and does not stick.
    EXPECT_FALSE(step().quit);
}

} // namespace
