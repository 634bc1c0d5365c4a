/*
 * Records what one interface frame shows as a list of elements with paths, kinds and rectangles,
 * and converts it to and from JSON. takeUiDump() walks the draw list, leaves out items that show
 * nothing and flips the y-up boxes to y-down, so an element's lower corner is its top-left one.
 * writeUiDump() saves the result to a file, and fromJson() reads the same shape back, checking it
 * as it goes.
 */
#include "engine/ui/UiDump.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace sb {

namespace {

// Images below this opacity catch presses but show nothing (a start screen's
// full-screen press catcher).
constexpr float kClearAlpha = 0.02f;

nlohmann::json corners(Vec2 lower, Vec2 upper) {
    // Rounded to tenths in double, since 12.3f widened as it is would print as 12.300000190734863.
    auto r = [](float v) { return std::round(double(v) * 10) / 10; };
    return nlohmann::json::array({r(lower.x), r(lower.y), r(upper.x), r(upper.y)});
}

bool readCorners(const nlohmann::json& j, Vec2& lower, Vec2& upper) {
    if (!j.is_array() || j.size() != 4) return false;
    for (const auto& v : j)
        if (!v.is_number()) return false;
    lower = {j[0].get<float>(), j[1].get<float>()};
    upper = {j[2].get<float>(), j[3].get<float>()};
    return true;
}

bool hasButton(const SceneObject& o) {
    // Looks at the object's own behaviours only, not at a parent or child; a disabled button does
    // not count, one that is merely not interactable does.
    for (const auto& b : o.behaviours())
        if (b->enabled() && dynamic_cast<const UiButton*>(b.get())) return true;
    return false;
}

} // namespace

nlohmann::json UiDump::toJson() const {
    nlohmann::json els = nlohmann::json::array();
    for (const UiDumpElement& e : elements) {
        nlohmann::json j = {{"path", e.path}, {"kind", e.kind}, {"rect", corners(e.lower, e.upper)}};
        if (e.kind == "text") j["text"] = e.text;
        j["layer"] = e.layer;
        els.push_back(std::move(j));
    }
    return {{"frame", frame},
            {"screen", {int(screen.x), int(screen.y)}},
            {"safeArea", corners(safeLower, safeUpper)},
            {"elements", std::move(els)}};
}

bool UiDump::fromJson(const nlohmann::json& j, UiDump& out, std::string& error) {
    // Starts empty, so a reused out keeps no old elements; after a failure it holds whatever was
    // read up to that point.
    out = UiDump{};
    // The comma form sets error and returns false. This test has to come first because value()
    // below throws on anything but an object.
    if (!j.is_object()) return error = "not a JSON object", false;
    if (!j.contains("frame") || !j["frame"].is_number_integer())
        return error = "\"frame\" is not a whole number", false;
    out.frame = j["frame"].get<long long>();
    // An absent key yields null here, which the type test then refuses with a message.
    const auto& s = j.value("screen", nlohmann::json());
    if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number())
        return error = "\"screen\" is not [w, h]", false;
    out.screen = {s[0].get<float>(), s[1].get<float>()};
    if (!readCorners(j.value("safeArea", nlohmann::json()), out.safeLower, out.safeUpper))
        return error = "\"safeArea\" is not [x0, y0, x1, y1]", false;
    const auto& els = j.value("elements", nlohmann::json());
    if (!els.is_array()) return error = "\"elements\" is not an array", false;
    for (size_t i = 0; i < els.size(); ++i) {
        const auto& e = els[i];
        UiDumpElement el;
        const std::string where = "element " + std::to_string(i);
        if (!e.is_object() || !e.value("path", nlohmann::json()).is_string() ||
            !e.value("kind", nlohmann::json()).is_string() || !e.value("layer", nlohmann::json()).is_number_integer())
            return error = where + " lacks \"path\", \"kind\" or \"layer\"", false;
        el.path = e["path"].get<std::string>();
        el.kind = e["kind"].get<std::string>();
        el.layer = e["layer"].get<int>();
        if (!readCorners(e.value("rect", nlohmann::json()), el.lower, el.upper))
            return error = where + ": \"rect\" is not [x0, y0, x1, y1]", false;
        // Optional, as toJson() writes it for text elements only.
        if (e.contains("text") && e["text"].is_string()) el.text = e["text"].get<std::string>();
        out.elements.push_back(std::move(el));
    }
    return true;
}

UiDump takeUiDump(UiSystem& ui, long long frame) {
    UiDump d;
    d.frame = frame;
    d.screen = ui.screenSize();
    const ScreenRect safe = ui.safeArea();
    // The flip swaps the edges: on a screen 1920 high, a safe area from y 100 up to 1860 gives 60
    // for the lower corner and 1820 for the upper.
    d.safeLower = {safe.x, d.screen.y - safe.top()};
    d.safeUpper = {safe.right(), d.screen.y - safe.y};
    const UiDrawList& list = ui.drawList();
    for (size_t i = 0; i < list.items.size() && i < list.sources.size(); ++i) {
        const UiDraw& item = list.items[i];
        const SceneObject* o = list.sources[i];
        UiDumpElement e;
        Vec2 lo, hi; // y up
        if (item.kind == UiKind::Text) {
            // Text takes its box from inkBox() instead of the item's rect, and is left out when
            // there is none.
            if (item.color.a <= 0 || !ui.inkBox(item, lo, hi)) continue;
            e.kind = "text";
            e.text = std::string(list.text(item.text));
        } else {
            if (item.color.a < kClearAlpha || item.rect.width <= 0 || item.rect.height <= 0) continue;
            if (item.kind == UiKind::Image && item.fill <= 0) continue;
            e.kind = o && hasButton(*o) ? "button" : "image";
            lo = {item.rect.x, item.rect.y};
            hi = {item.rect.right(), item.rect.top()};
        }
        e.path = o ? o->path() : std::string();
        e.lower = {lo.x, d.screen.y - hi.y};
        e.upper = {hi.x, d.screen.y - lo.y};
        // The index in the draw list, not in elements: skipped items leave gaps, and a higher
        // layer was drawn later.
        e.layer = int(i);
        d.elements.push_back(std::move(e));
    }
    return d;
}

bool writeUiDump(UiSystem& ui, long long frame, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << takeUiDump(ui, frame).toJson().dump(1) << '\n';
    if (!out) {
        Log::error("ui dump: cannot write " + path);
        return false;
    }
    return true;
}

} // namespace sb
