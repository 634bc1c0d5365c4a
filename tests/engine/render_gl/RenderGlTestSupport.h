// Shared pieces of the drawing tests: a box mesh, the fixture frame, pixel
// checks and counts. Everything draws headless; no display is needed.
#pragma once

#include <gtest/gtest.h>

#include "engine/draw/Image.h"
#include "engine/draw/MeshData.h"
#include "engine/draw/RenderFrame.h"
#include "engine/render_gl/GlContext.h"

#include <functional>
#include <string>

namespace sb::testing {

// An axis-aligned cube of edge `size` centred on the origin: four vertices per
// face with that face's normal, wound clockwise seen from outside.
MeshData makeBox(float size = 1);
// A single quad in the x-y plane facing -Z (towards a camera looking along +Z).
MeshData makeQuad(float size = 1);

// Tolerant colour check: each channel within `tolerance` of the expected 0..1 colour.
::testing::AssertionResult colorNear(Rgba8 actual, ColorRgba expected, int tolerance = 4);

// Pixels inside [x0, x1) x [y0, y1) for which `pred` holds.
int countPixels(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(Rgba8)>& pred);
bool differs(Rgba8 a, ColorRgba background, int tolerance = 8);

// The scene of the screenshot check, at any target size. A camera at the
// origin looks along +Z with a 60 degree view; the light shines along +Z, so
// faces towards the camera get its full strength.
struct FixtureScene {
    MeshData box = makeBox(1);
    RenderFrame frame;
    Vec3 litBoxAt{-1.2f, 1.0f, 6}; // red, lit
    Vec3 wallAt{1.0f, -0.2f, 9};   // green, opaque, behind the see-through box
    Vec3 glassAt{1.0f, -0.2f, 6};  // blue, half see-through
    ScreenRect panel;              // the interface panel, with text and a half-filled image
    ScreenRect label;
    ScreenRect bar;
    explicit FixtureScene(int width, int height);
};

// A headless context, created once per test program and shared by its tests.
GlContext& sharedContext();

std::string outputPath(const std::string& name);

} // namespace sb::testing
