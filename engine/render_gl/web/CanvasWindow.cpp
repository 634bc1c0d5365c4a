/*
 * Divides the context's screen size by the browser's pixel ratio and gives SDL the result as
 * window size.
 */
#include "engine/render_gl/web/CanvasWindow.h"

#include "engine/render_gl/GlContext.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace sb {

void fitWindowToPixelRatio(GlContext& context) {
    SDL_Window* window = context.window();
    if (!window) return;
    const double ratio = std::max(1e-3, emscripten_get_device_pixel_ratio());
    // 1920 pixels at ratio 1.5 become 1280; rounding never takes a side below 1.
    SDL_SetWindowSize(window, std::max(1, int(std::lround(context.width() / ratio))),
                      std::max(1, int(std::lround(context.height() / ratio))));
}

} // namespace sb
