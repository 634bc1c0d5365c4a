// The window on the page's canvas, sized so that the canvas's drawing buffer,
// at the device's pixel ratio, is the game's screen pixel for pixel: the window
// is made to fit the display, which in the browser is the page's size in CSS
// pixels, and SDL multiplies the window by the pixel ratio for the buffer.
#pragma once

namespace sb {

class GlContext;

// Sets the window of `context` to its screen size over the device's pixel
// ratio. Nothing without a window.
void fitWindowToPixelRatio(GlContext& context);

} // namespace sb
