// Triangles for quads, kept free of any graphics API: interface rectangles
// and images (with their fill methods and rotation), particles, line ribbons
// and glyphs all become QuadVertex triangles that one shader draws.
#pragma once

#include "engine/core/Math.h"
#include "engine/draw/RenderFrame.h"

#include <cstddef>
#include <vector>

namespace sb {

// How the quad shader colours a vertex's triangle.
enum class QuadMode { Textured = 0, DistanceField = 1 };

struct QuadVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1;
    float mode = 0;
    // DistanceField only: the outline's colour, and how far out of the glyph's
    // edge it reaches in distance-field units (0: no outline).
    float outlineR = 0, outlineG = 0, outlineB = 0, outlineA = 0;
    float outline = 0;
};

// Two triangles for the quad with corners bottom-left, bottom-right, top-right,
// top-left, textured with `uv` (u, v from the bottom-left).
void appendQuad(std::vector<QuadVertex>& out, const Vec3 corners[4], const ScreenRect& uv, ColorRgba color,
                QuadMode mode = QuadMode::Textured);

// An interface rectangle or image: the part its fill amount shows (images
// only; rectangles are always whole), rotated about its pivot. Nothing is
// appended for an empty rect or a fill of 0 (or NaN).
void appendUiImage(std::vector<QuadVertex>& out, const UiDraw& item);

// Rotates out[first..] counter-clockwise by `degrees` about `pivot` (x, y only).
void rotateVertices(std::vector<QuadVertex>& out, size_t first, Vec2 pivot, float degrees);

// The area covered by the triangles in out[first..end), in the x-y plane.
float trianglesArea(const std::vector<QuadVertex>& out, size_t first = 0, size_t end = size_t(-1));

} // namespace sb
