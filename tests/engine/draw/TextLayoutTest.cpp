/*
 * Checks font metrics, measuring, wrapping and alignment against one real font that is loaded once
 * for the suite. Many expected values are relations between results, such as double height at
 * double size, so they don't depend on exact glyph widths; the wrap widths 80 and 110 do. Each
 * test has its own TextLayout, whose lines and glyphs are read right after the layout() call that
 * made them. Y grows upwards, so descent is negative and text hangs from the rectangle's top.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/draw/FontFace.h"
#include "engine/draw/TextLayout.h"

#include <algorithm>

namespace sb {
namespace {

class RenderGlTextLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        face_ = new FontFace();
        ASSERT_TRUE(face_->load(kDefaultFontPath));
    }
    static void TearDownTestSuite() {
        delete face_;
        face_ = nullptr;
    }
    // Shared by the whole suite, so a test must not load another font into it; the missing-font
    // test makes its own FontFace objects instead.
    static FontFace* face_;
    TextLayout layout_;
};
FontFace* RenderGlTextLayout::face_ = nullptr;

TEST_F(RenderGlTextLayout, MetricsScaleWithTheEmSize) {
    EXPECT_GT(face_->ascent(20), 0);
    EXPECT_LT(face_->descent(20), 0);
    EXPECT_NEAR(face_->lineHeight(40), 2 * face_->lineHeight(20), 1e-3f);
    const int m = face_->glyphIndex('M');
    EXPECT_NE(m, 0);
    EXPECT_NEAR(face_->advance(m, 30), 3 * face_->advance(m, 10), 1e-3f);
    EXPECT_NE(face_->glyphIndex(0xE9), 0); // é: Latin-1 is covered
    // Index 0 is the answer for a character the font has no glyph for, which is why 'M' and é are
    // checked against 0 above.
    EXPECT_EQ(face_->glyphIndex(0x10FFFD), 0);
}

TEST_F(RenderGlTextLayout, MeasureCountsLinesAndTheWidestOne) {
    const Vec2 one = layout_.measure(*face_, "Hello", 32);
    const Vec2 two = layout_.measure(*face_, "Hello\nHello", 32);
    EXPECT_GT(one.x, 0);
    // The width is that of the widest line, not a sum: two equal lines leave x unchanged and add
    // one line height to y.
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_NEAR(two.y - one.y, face_->lineHeight(32), 1e-3f);
    EXPECT_EQ(layout_.measure(*face_, "", 32), (Vec2{0, 0}));
    // Trailing spaces do not widen a line.
    EXPECT_FLOAT_EQ(layout_.measure(*face_, "Hello   ", 32).x, one.x);
}

TEST_F(RenderGlTextLayout, WrappingBreaksAtSpacesAndInsideOverlongWords) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        // 0 means the exact count depends on the font's glyph widths, so only a minimum of four
        // lines is checked.
        int lines;
    };
    const Case cases[] = {
        {"fits", "one two", 1000, 1},
        {"a word per line", "one two three", 80, 3},
        {"explicit breaks always count", "a\nb\n\nc", 1000, 4},
        {"overlong word breaks between characters", "abcdefghijklmnopqrstuvwxyz", 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout_.layout(*face_, c.text, {0, 0, c.width, 100}, TextStyle{24, TextAlignH::Left, TextAlignV::Top, true});
        if (c.lines > 0) {
            EXPECT_EQ(layout_.lineCount(), c.lines);
        } else {
            EXPECT_GE(layout_.lineCount(), 4);
        }
        // Every glyph's advance ends inside the width.
        for (const PlacedGlyph& g : layout_.glyphs()) EXPECT_LE(g.x + face_->advance(g.glyph, 24), c.width + 0.01f);
    }
}

TEST_F(RenderGlTextLayout, WordsStayWholeWhenWrapped) {
    layout_.layout(*face_, "alpha beta gamma", {0, 0, 110, 300},
                   TextStyle{24, TextAlignH::Left, TextAlignV::Top, true});
    ASSERT_EQ(layout_.lineCount(), 3);
    // Five, four and five letters on lines 0, 1, 2.
    int perLine[3] = {0, 0, 0};
    // The index stays in range because the ASSERT above stops the test unless there are three
    // lines. The spaces at the breaks must not yield glyphs, or a line would count one too many.
    for (const PlacedGlyph& g : layout_.glyphs()) ++perLine[g.line];
    EXPECT_EQ(perLine[0], 5);
    EXPECT_EQ(perLine[1], 4);
    EXPECT_EQ(perLine[2], 5);
}

TEST_F(RenderGlTextLayout, AlignmentPlacesLinesAndBaselines) {
    const ScreenRect rect{100, 200, 300, 150};
    const float size = 30;
    // Returns the first glyph by value, so it stays valid when the next call lays the text out
    // again.
    const auto first = [&](TextAlignH h, TextAlignV v) {
        layout_.layout(*face_, "Ab", rect, TextStyle{size, h, v, false});
        return layout_.glyphs().front();
    };
    const float width = layout_.measure(*face_, "Ab", size).x;
    EXPECT_FLOAT_EQ(first(TextAlignH::Left, TextAlignV::Top).x, rect.x);
    EXPECT_NEAR(first(TextAlignH::Right, TextAlignV::Top).x, rect.right() - width, 1e-3f);
    EXPECT_NEAR(first(TextAlignH::Center, TextAlignV::Top).x, rect.x + (rect.width - width) / 2, 1e-3f);
    EXPECT_NEAR(first(TextAlignH::Left, TextAlignV::Top).baseline, rect.top() - face_->ascent(size), 1e-3f);
    // Descent is negative, so subtracting it lifts the baseline above y = 200 by just enough for
    // the descenders to rest on the bottom edge.
    EXPECT_NEAR(first(TextAlignH::Left, TextAlignV::Bottom).baseline, rect.y - face_->descent(size), 1e-3f);
    const float middle = first(TextAlignH::Left, TextAlignV::Middle).baseline;
    // The middle of the ascent-to-descent span, not the baseline, sits at the rectangle's centre,
    // 200 + 150 / 2 = 275.
    EXPECT_NEAR(middle + (face_->ascent(size) + face_->descent(size)) / 2, rect.y + rect.height / 2, 1e-3f);
}

TEST_F(RenderGlTextLayout, MissingFontFileIsReportedAndMeasuresNothing) {
    LogCapture log;
    Log::setEcho(false);
    FontFace missing;
    EXPECT_FALSE(missing.load("/nonexistent/font.ttf"));
    EXPECT_EQ(log.count(LogLevel::Error, "/nonexistent/font.ttf"), 1);
    FontFace notAFont;
    EXPECT_FALSE(notAFont.load("/etc/hostname"));
    // The total is 2 after two failed loads, so a file that opens but holds no font also gives
    // exactly one error.
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_EQ(layout_.measure(missing, "abc", 20), (Vec2{0, 0}));
}

} // namespace
} // namespace sb
