/*
 * Builds small scenes, runs frames and reads the list of things to draw that the interface system
 * leaves behind. Images and texts become items in tree order, while labels asked for by code are
 * kept apart and last a single frame. Component settings reach the list when a frame runs, so each
 * test changes a value, calls frame() and then looks the item up. Text measuring and the loading
 * of sprite textures are tested apart from the list, the latter with an engine and data folder of
 * its own.
 */
#include "UiTestSupport.h"

#include "engine/draw/Image.h"

#include <filesystem>

using namespace sb;
using sbtest::RectLayout;
namespace fs = std::filesystem;

namespace {

class UiDrawing : public sbtest::UiWorld {};

// Asks for one label every frame while `text` is not empty.
class LabelAsker : public Behaviour {
public:
    std::string text;
    void onUpdate() override {
        // The request has to be repeated in each update, since a label is gone from the next list
        // unless it is asked for again.
        if (!text.empty()) engine().system<UiSystem>()->label({0, 1728}, text, 38, {0, 0, 0.5f, 1});
    }
};
SB_REGISTER(LabelAsker, Behaviour) {}

// Turns the list into names that can be compared in one go. items and sources run in parallel, so
// sources[i] is the object behind items[i], and the suffix tells a text from an image on the same
// object.
std::vector<std::string> drawnNames(const UiDrawList& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.items.size(); ++i)
        out.push_back(list.sources[i]->name + (list.items[i].kind == UiKind::Text ? ":text" : ""));
    return out;
}

} // namespace

TEST_F(UiDrawing, FillSettingsAreStoredInTheListAsTheyStandEachFrame) {
    SceneObject* c = canvas();
    UiImage* bar = imageElement(c, "Bar", {})->getComponent<UiImage>();
    bar->fillAmount = 0.35f;
    bar->fillMethod = UiFillMethod::Radial;
    bar->fillOrigin = UiFillOrigin::Top;
    bar->fillClockwise = false;
    bar->color = {1, 0.5f, 0, 0.75f};
    frame();
    const UiDraw* d = ui.drawList().find(bar->object(), UiKind::Image);
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->fill, 0.35f);
    // The component and the draw list have separate enums, so the result is compared with the
    // matching value of the other type.
    EXPECT_EQ(d->fillMethod, FillMethod::Radial);
    EXPECT_EQ(d->fillOrigin, FillOrigin::Top);
    EXPECT_FALSE(d->fillClockwise);
    EXPECT_EQ(d->color, (ColorRgba{1, 0.5f, 0, 0.75f}));
    // An image without a sprite still gets an item, just with no texture.
    EXPECT_EQ(d->texture, kNoTexture);

    // Progress written by game code shows in the next list; out-of-range values are held to 0..1.
    const struct {
        float set;
        float drawn;
        UiFillMethod method;
        FillMethod drawnMethod;
    } cases[] = {{0.8f, 0.8f, UiFillMethod::Horizontal, FillMethod::Horizontal},
                 {1.7f, 1, UiFillMethod::Vertical, FillMethod::Vertical},
                 {-0.5f, 0, UiFillMethod::Horizontal, FillMethod::Horizontal}};
    for (auto& k : cases) {
        bar->fillAmount = k.set;
        bar->fillMethod = k.method;
        frame();
        // Looked up again after each frame, because the list is filled anew and a pointer from the
        // frame before may no longer lead to the bar's item.
        d = ui.drawList().find(bar->object(), UiKind::Image);
        ASSERT_TRUE(d);
        EXPECT_FLOAT_EQ(d->fill, k.drawn) << k.set;
        EXPECT_EQ(d->fillMethod, k.drawnMethod);
    }
}

// A parent comes before its children, and a whole branch before the next sibling: Panel, its Icon
// and Title, then Button. Changing this order would change what is drawn on top.
TEST_F(UiDrawing, ItemsFollowTheTreeAndSkipWhatIsHiddenOrSwitchedOff) {
    SceneObject* c = canvas();
    SceneObject* panel = imageElement(c, "Panel", {});
    imageElement(panel, "Icon", {});
    element(panel, "Title", {})->addComponent<UiText>()->text = "Hello";
    // Two ways to be left out: here the object is inactive, and on the next line the object stays
    // active but its image is disabled.
    imageElement(panel, "Gone", {})->setActive(false);
    imageElement(panel, "Off", {})->getComponent<UiImage>()->setEnabled(false);
    SceneObject* button = imageElement(c, "Button", {});
    button->addComponent<UiText>()->text = "Go"; // an image and a text on one object, in component order
    frame();
    EXPECT_EQ(drawnNames(ui.drawList()),
              (std::vector<std::string>{"Panel", "Icon", "Title:text", "Button", "Button:text"}));
    // An item holds a reference to its text, not the string itself, so the list that made it has
    // to resolve it.
    EXPECT_EQ(ui.drawList().text(ui.drawList().find(*button, UiKind::Text)->text), "Go");
    // Icon and Title are not switched off themselves, but they go with their parent.
    panel->setActive(false);
    frame();
    EXPECT_EQ(drawnNames(ui.drawList()), (std::vector<std::string>{"Button", "Button:text"}));
}

// One anchor value is split into two separate alignments, so UpperRight has to give Right and Top.
// All nine are tried on the same text object, which also shows that a change of anchor takes
// effect in the next frame.
TEST_F(UiDrawing, TextsCarryTheirStyleAndNineWayAlignment) {
    const struct {
        TextAnchor anchor;
        TextAlignH h;
        TextAlignV v;
    } cases[] = {
        {TextAnchor::UpperLeft, TextAlignH::Left, TextAlignV::Top},
        {TextAnchor::UpperCenter, TextAlignH::Center, TextAlignV::Top},
        {TextAnchor::UpperRight, TextAlignH::Right, TextAlignV::Top},
        {TextAnchor::MiddleLeft, TextAlignH::Left, TextAlignV::Middle},
        {TextAnchor::MiddleCenter, TextAlignH::Center, TextAlignV::Middle},
        {TextAnchor::MiddleRight, TextAlignH::Right, TextAlignV::Middle},
        {TextAnchor::LowerLeft, TextAlignH::Left, TextAlignV::Bottom},
        {TextAnchor::LowerCenter, TextAlignH::Center, TextAlignV::Bottom},
        {TextAnchor::LowerRight, TextAlignH::Right, TextAlignV::Bottom},
    };
    SceneObject* c = canvas();
    UiText* t = element(c, "Score", {})->addComponent<UiText>();
    t->text = "LEVEL 12";
    t->fontSize = 70;
    t->bold = true;
    t->wrap = false;
    t->color = {1, 0, 0, 1};
    for (auto& k : cases) {
        t->alignment = k.anchor;
        frame();
        const UiDraw* d = ui.drawList().find(t->object(), UiKind::Text);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->alignH, k.h) << int(k.anchor);
        EXPECT_EQ(d->alignV, k.v) << int(k.anchor);
        EXPECT_EQ(ui.drawList().text(d->text), "LEVEL 12");
        EXPECT_FLOAT_EQ(d->fontSize, 70);
        EXPECT_TRUE(d->bold);
        EXPECT_FALSE(d->wrap);
        EXPECT_EQ(d->color, (ColorRgba{1, 0, 0, 1}));
    }
}

TEST_F(UiDrawing, LabelsComeAfterEveryItemAndLastOneDraw) {
    SceneObject* c = canvas();
    imageElement(c, "Back", {});
    auto* asker = scene->createObject("Fps")->addComponent<LabelAsker>();
    asker->text = "16.7 ms (60 fps)";
    // Two frames are run on purpose: a list that kept old labels would hold two of them by now.
    frame();
    frame();
    const UiDrawList& list = ui.drawList();
    ASSERT_EQ(list.labels.size(), 1u) << "one label per frame, not piling up";
    EXPECT_EQ(list.text(list.labels[0].text), "16.7 ms (60 fps)");
    EXPECT_EQ(list.labels[0].point, (Vec2{0, 1728}));
    EXPECT_FLOAT_EQ(list.labels[0].fontSize, 38) << "labels are in screen pixels, not canvas units";
    // The one item is the Back image, so the label has not been counted among the items.
    EXPECT_EQ(list.items.size(), 1u);

    // Handed to the renderer's frame: items into its interface list, labels into its label list.
    RenderFrame rf;
    // The frame already holds a text before the list is added, so appending must neither replace
    // it nor mix up the text references.
    rf.addUiText({0, 0, 10, 10}, "already here", 20, {1, 1, 1, 1});
    list.appendTo(rf);
    ASSERT_EQ(rf.ui.size(), 2u);
    ASSERT_EQ(rf.guiLabels.size(), 1u);
    // Resolved through rf and not through list: the reference has to be valid in the frame's own
    // text storage after the move. The next line checks that the earlier text can still be found
    // as well.
    EXPECT_EQ(rf.text(rf.guiLabels[0].text), "16.7 ms (60 fps)");
    EXPECT_EQ(rf.text(rf.ui[0].text), "already here");

    asker->text.clear();
    frame();
    EXPECT_TRUE(ui.drawList().labels.empty()) << "not asked for this frame";
}

TEST_F(UiDrawing, TextIsMeasuredWithTheGamesFace) {
    Vec2 small = ui.measureText("LEVEL 12", 30);
    Vec2 big = ui.measureText("LEVEL 12", 60);
    ASSERT_GT(small.x, 0);
    // Twice the font size should give twice the width and height, with half a pixel allowed for
    // rounding.
    EXPECT_NEAR(big.x, small.x * 2, 0.5f);
    EXPECT_NEAR(big.y, small.y * 2, 0.5f);
    EXPECT_GT(ui.measureText("LEVEL 123", 30).x, small.x);
    EXPECT_GT(ui.measureText("WWWW", 40, true).x, ui.measureText("WWWW", 40, false).x);
    EXPECT_EQ(ui.measureText("", 40).x, 0);
    // Wrapped to the width of its longest word, three words take three lines.
    float widest = ui.measureText("three", 40).x;
    Vec2 oneLine = ui.measureText("one two three", 40);
    // The last argument is the width to wrap at. One pixel more than the longest word lets "three"
    // fit on a line, but leaves no room for two words side by side.
    Vec2 wrapped = ui.measureText("one two three", 40, false, widest + 1);
    EXPECT_LE(wrapped.x, widest + 1);
    // Three lines should come to about three times the height of one. The limit of 2.5 tells them
    // from two lines without depending on the exact line spacing.
    EXPECT_GT(wrapped.y, oneLine.y * 2.5f);
}

TEST(UiSprites, ImagesNameTheirTextureOnceAndReportBadPaths) {
    Log::setEcho(false);
    fs::path data = fs::temp_directory_path() /
                    ("sb-ui-sprites-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The same seed gives the same folder name, so anything left there by an earlier run is
    // removed first.
    fs::remove_all(data);
    fs::create_directories(data / "sprites");
    Image png;
    png.width = png.height = 2;
    // 2 * 2 pixels with 4 bytes each make 16 bytes, all 255 for opaque white.
    png.rgba.assign(16, 255);
    ASSERT_TRUE(png.writePng((data / "sprites/coin.png").string()));

    EngineConfig config;
    config.dataDir = data.string();
    Engine engine(config);
    Scene& scene = engine.startEmptyScene();
    SceneObject* c = scene.createObject("Canvas");
    c->addComponent<Canvas>();
    auto image = [&](const std::string& name, const std::string& sprite) {
        SceneObject* o = scene.createObject(name, &c->transform());
        // The object is off until its sprite is set, so it is switched on with the path already in
        // place.
        o->setActive(false);
        auto* img = o->addComponent<UiImage>();
        img->sprite = sprite;
        o->setActive(true);
        return img;
    };
    LogCapture log;
    UiImage* a = image("A", "sprites/coin.png");
    UiImage* b = image("B", "sprites/coin.png");
    EXPECT_NE(a->textureId(), kNoTexture);
    // Two images with the same path share one texture id, so the file does not become a second
    // texture.
    EXPECT_EQ(a->textureId(), b->textureId());
    EXPECT_EQ(log.count(LogLevel::Error), 0);

    UiImage* missing = image("Missing", "sprites/none.png");
    // This path leads out of the data folder. It gets no texture and its own error, just like the
    // file that does not exist.
    UiImage* outside = image("Outside", "../secret.png");
    EXPECT_EQ(missing->textureId(), kNoTexture);
    EXPECT_EQ(outside->textureId(), kNoTexture);
    // The message names the object's path and the field, and appears once even though textureId()
    // has been called.
    EXPECT_EQ(log.count(LogLevel::Error, "Canvas/Missing\", UiImage.sprite"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Canvas/Outside\", UiImage.sprite"), 1);

    // Changing the sprite at run time looks it up again.
    missing->sprite = "sprites/coin.png";
    // The earlier failure is not kept: the new path gives the id that A and B already share.
    EXPECT_EQ(missing->textureId(), a->textureId());
    fs::remove_all(data);
}
