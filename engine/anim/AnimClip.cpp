/*
 * Reads animation clips from JSON and works out how long they last. The clip reader hands its
 * "curves" and "events" lists to the vector codecs, whose elements go through the curve and event
 * readers here. Each reader fills a local value and checks it only after all members are seen,
 * because they may come in any order. An element that fails those final checks leaves the caller's
 * value as it was.
 */
#include "engine/anim/AnimClip.h"

#include "engine/anim/AnimJson.h"

#include <algorithm>

namespace sb {

// A set length wins even when keys or events lie beyond it. Otherwise the latest key or event
// counts: curves ending at 0.5 and an event at 0.8 give 0.8, and a clip with neither gives 0.
float AnimClip::duration() const {
    if (length > 0) return length;
    float end = 0;
    for (const AnimCurveBinding& b : curves) end = std::max(end, b.curve.endTime());
    for (const AnimEvent& e : events) end = std::max(end, e.time);
    return end;
}

namespace {

bool parseProperty(std::string_view p, AnimCurveBinding& v) {
    size_t dot = p.find('.');
    // Exactly one character must follow the first dot: "position.y" has its dot at 8 and a size of
    // 10, while "position." and "position.xy" fail.
    if (dot == std::string_view::npos || dot + 2 != p.size()) return false;
    std::string_view base = p.substr(0, dot);
    char axis = p[dot + 1];
    if (axis < 'x' || axis > 'z') return false;
    if (base == "position") v.target = AnimTarget::Position;
    else if (base == "rotation") v.target = AnimTarget::Rotation;
    else if (base == "scale") v.target = AnimTarget::Scale;
    else return false;
    v.component = axis - 'x';
    return true;
}

int channelIndex(std::string_view ch) {
    if (ch == "r") return 0;
    if (ch == "g") return 1;
    if (ch == "b") return 2;
    if (ch == "a") return 3;
    // Not -1, which means a float property without a channel; the reader's check treats any
    // negative result as unknown.
    return -2;
}

} // namespace

void FieldCodec<AnimCurveBinding>::read(AnimCurveBinding& v, const nlohmann::json& j, LoadContext& c) {
    AnimCurveBinding b;
    bool hasProperty = false, hasMaterial = false, hasChannel = false, hasCurve = false;
    readMembers(j, c, "an animation curve", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "path") {
            readString(b.path, m, c);
        } else if (key == "property") {
            hasProperty = true;
            std::string p;
            readString(p, m, c);
            if (m.is_string() && !parseProperty(p, b))
                c.error("unknown property \"" + p + "\" (position.x|y|z, rotation.x|y|z or scale.x|y|z)");
        } else if (key == "material") {
            hasMaterial = true;
            readString(b.material, m, c);
            if (m.is_string() && b.material.empty()) c.error("the material property name is empty");
        } else if (key == "channel") {
            hasChannel = true;
            std::string ch;
            readString(ch, m, c);
            b.component = channelIndex(ch);
            if (m.is_string() && b.component < 0) c.error("unknown colour channel \"" + ch + "\" (r, g, b or a)");
        } else if (key == "curve") {
            hasCurve = true;
            FieldCodec<Curve>::read(b.curve, m, c);
        } else {
            return false;
        }
        return true;
    });
    // A value that is not an object has no members to judge, so v stays untouched.
    if (!j.is_object()) return;
    // Equal flags mean that both or neither were given; a curve drives a transform or a material,
    // not both.
    if (hasProperty == hasMaterial) {
        c.error("an animation curve needs either \"property\" or \"material\"");
        return;
    }
    if (hasChannel && !hasMaterial) {
        c.error("\"channel\" belongs to a material curve");
        return;
    }
    if (!hasCurve) {
        c.error("an animation curve needs \"curve\"");
        return;
    }
    if (hasMaterial) {
        b.target = AnimTarget::Material;
        // Without a channel the component still holds its default 0, which would mean red.
        if (!hasChannel) b.component = -1;
    }
    v = std::move(b);
}

void FieldCodec<AnimEvent>::read(AnimEvent& v, const nlohmann::json& j, LoadContext& c) {
    AnimEvent e;
    bool hasTime = false, hasOp = false;
    readMembers(j, c, "an animation event", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "time") {
            hasTime = true;
            readNumber(e.time, m, c);
        } else if (key == "op") {
            hasOp = true;
            readString(e.op, m, c);
        } else if (key == "arg") {
            if (m.is_boolean()) e.arg = m.get<bool>();
            else if (m.is_number_integer()) e.arg = int(m.get<long long>());
            else if (m.is_number()) {
                float f = 0;
                if (readNumber(f, m, c)) e.arg = f;
            } else if (m.is_string()) e.arg = m.get<std::string>();
            else if (m.is_array() && m.size() == 3) {
                Vec3 p;
                if (readFloats(&p.x, 3, m, c)) e.arg = p;
            } else if (!m.is_null()) c.error("an event argument is a bool, a number, a text or [x, y, z]");
        } else {
            return false;
        }
        return true;
    });
    if (!j.is_object()) return;
    if (!hasTime || !hasOp || e.op.empty()) {
        c.error("an animation event needs \"time\" and \"op\"");
        return;
    }
    if (e.time < 0) {
        c.error("an animation event's time cannot be negative");
        return;
    }
    v = std::move(e);
}

void FieldCodec<AnimClip>::read(AnimClip& v, const nlohmann::json& j, LoadContext& c) {
    AnimClip clip;
    bool hasName = false;
    readMembers(j, c, "an animation clip", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "name") {
            hasName = true;
            readString(clip.name, m, c);
        } else if (key == "length") {
            readNumber(clip.length, m, c);
            if (clip.length < 0) c.error("a clip's length cannot be negative");
        } else if (key == "loop") {
            readBool(clip.loop, m, c);
        } else if (key == "curves") {
            FieldCodec<std::vector<AnimCurveBinding>>::read(clip.curves, m, c);
        } else if (key == "events") {
            FieldCodec<std::vector<AnimEvent>>::read(clip.events, m, c);
        } else {
            return false;
        }
        return true;
    });
    if (!j.is_object()) return;
    if (!hasName || clip.name.empty()) {
        c.error("an animation clip needs a \"name\"");
        return;
    }
    // Playback stops at the first event past its span, so the order matters; a stable sort keeps
    // events of equal time in file order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    v = std::move(clip);
}

} // namespace sb
