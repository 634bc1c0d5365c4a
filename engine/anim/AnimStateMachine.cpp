/*
 * Reads the parts of a state machine from scene data: parameters, and layers that hold states,
 * which hold transitions, which hold conditions, each level handing its lists to the codec of the
 * next. A reader fills a local value while walking the members, then checks what can only be
 * judged once all keys are seen, and moves the result into `v` at the end. A failed final check
 * therefore leaves `v` as it was. Whether a named state, clip or parameter exists is not checked
 * here but when the controller builds its runtime.
 */
#include "engine/anim/AnimStateMachine.h"

#include "engine/anim/AnimJson.h"

namespace sb {

namespace {
// `what` goes into the message. A missing key and an empty name are refused alike, since build()
// finds things by name.
bool requireName(const std::string& name, bool present, const char* what, LoadContext& c) {
    if (present && !name.empty()) return true;
    c.error(std::string(what) + " needs a \"name\"");
    return false;
}
} // namespace

void FieldCodec<AnimParameter>::read(AnimParameter& v, const nlohmann::json& j, LoadContext& c) {
    AnimParameter p;
    bool hasName = false, hasDefault = false;
    readMembers(j, c, "an animation parameter", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "name") {
            hasName = true;
            readString(p.name, m, c);
        } else if (key == "type") {
            FieldCodec<AnimParamType>::read(p.type, m, c);
        } else if (key == "default") {
            hasDefault = true;
            readBool(p.defaultValue, m, c);
        } else {
            return false;
        }
        return true;
    });
    // A value that is no object was already reported by readMembers(), so it returns without a
    // second message about the name.
    if (!j.is_object() || !requireName(p.name, hasName, "an animation parameter", c)) return;
    // Has to wait until the walk is over: nlohmann::json visits keys in sorted order, so "default"
    // comes before "type" and the type is not yet known there.
    if (hasDefault && p.type == AnimParamType::Trigger) {
        c.error("a trigger has no \"default\"");
        return;
    }
    v = std::move(p);
}

void FieldCodec<AnimCondition>::read(AnimCondition& v, const nlohmann::json& j, LoadContext& c) {
    AnimCondition cond;
    bool hasParam = false;
    readMembers(j, c, "an animation condition", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "param") {
            hasParam = true;
            readString(cond.param, m, c);
        } else if (key == "is") {
            readBool(cond.is, m, c);
        } else {
            return false;
        }
        return true;
    });
    // Already reported by readMembers(); going on would add a misleading message about "param".
    if (!j.is_object()) return;
    if (!hasParam || cond.param.empty()) {
        c.error("an animation condition needs \"param\"");
        return;
    }
    v = std::move(cond);
}

void FieldCodec<AnimTransition>::read(AnimTransition& v, const nlohmann::json& j, LoadContext& c) {
    AnimTransition t;
    bool hasTo = false;
    readMembers(j, c, "an animation transition", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "to") {
            hasTo = true;
            readString(t.to, m, c);
        } else if (key == "conditions") {
            FieldCodec<std::vector<AnimCondition>>::read(t.conditions, m, c);
        } else if (key == "exitTime") {
            // Set only when a number was read, so an exit time of the wrong type does not count as
            // one in the check after the walk.
            t.hasExitTime = readNumber(t.exitTime, m, c);
            if (t.exitTime < 0) c.error("an exit time cannot be negative");
        } else if (key == "offset") {
            readNumber(t.offset, m, c);
            if (t.offset < 0) c.error("an offset cannot be negative");
        } else if (key == "toSelf") {
            readBool(t.toSelf, m, c);
        } else {
            return false;
        }
        return true;
    });
    if (!j.is_object()) return;
    if (!hasTo || t.to.empty()) {
        c.error("an animation transition needs \"to\"");
        return;
    }
    // Without either the transition would fire on every update.
    if (t.conditions.empty() && !t.hasExitTime) {
        // An empty "conditions" list counts as none, so it does not pass without an exit time.
        c.error("an animation transition needs \"conditions\" or an \"exitTime\"");
        return;
    }
    v = std::move(t);
}

// Only the name is required. A state without "clip" is valid and can still be left by its
// transitions.
void FieldCodec<AnimState>::read(AnimState& v, const nlohmann::json& j, LoadContext& c) {
    AnimState s;
    bool hasName = false;
    readMembers(j, c, "an animation state", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "name") {
            hasName = true;
            readString(s.name, m, c);
        } else if (key == "clip") {
            readString(s.clip, m, c);
        } else if (key == "speed") {
            readNumber(s.speed, m, c);
        } else if (key == "transitions") {
            FieldCodec<std::vector<AnimTransition>>::read(s.transitions, m, c);
        } else {
            return false;
        }
        return true;
    });
    if (!j.is_object() || !requireName(s.name, hasName, "an animation state", c)) return;
    v = std::move(s);
}

void FieldCodec<AnimLayer>::read(AnimLayer& v, const nlohmann::json& j, LoadContext& c) {
    AnimLayer l;
    readMembers(j, c, "an animation layer", [&](std::string_view key, const nlohmann::json& m) {
        if (key == "name") {
            readString(l.name, m, c);
        } else if (key == "default") {
            readString(l.defaultState, m, c);
        } else if (key == "states") {
            FieldCodec<std::vector<AnimState>>::read(l.states, m, c);
        } else if (key == "anyState") {
            FieldCodec<std::vector<AnimTransition>>::read(l.anyState, m, c);
        } else {
            return false;
        }
        return true;
    });
    if (!j.is_object()) return;
    // Catches a missing key and an empty list alike. A layer needs at least one state because
    // build() falls back to the first when "default" is absent or unknown. The layer's own name is
    // not required here.
    if (l.states.empty()) {
        c.error("an animation layer needs \"states\"");
        return;
    }
    v = std::move(l);
}

} // namespace sb
