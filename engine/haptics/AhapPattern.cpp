/*
 * Turns haptic pattern JSON into an AhapPattern and answers what that pattern plays at a given
 * time. Text passes size and nesting checks, is parsed to a JSON document, and is then walked by
 * Reader, which checks each entry and appends it to the pattern's events, curves or parameters.
 * The first problem found refuses the whole pattern, and refuse() logs and reports it in one
 * place. Reader ends by sorting the three lists by time. The evaluation half depends on that
 * order, and on curves having at least one point, so a pattern built by hand must keep both rules.
 */
#include "engine/haptics/AhapPattern.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace sb {

using nlohmann::json;

// Every value other than Continuous reads as "transient". The result is a string literal, so it
// stays valid for the whole run.
const char* ahapEventTypeName(AhapEventType type) {
    return type == AhapEventType::Continuous ? "continuous" : "transient";
}

// ---------------------------------------------------------------- evaluation

namespace {

// Point times count from the curve's own start, so `time` is shifted first. Outside the points the
// value is held flat: the first value before them, the last one after them. The curve must have at
// least one point, since front() and back() are read unchecked; readCurve() refuses empty lists
// for this reason.
float curveValueAt(const AhapCurve& curve, double time) {
    const auto& pts = curve.points;
    double local = time - curve.time;
    if (local <= pts.front().time) return pts.front().value;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        // The first point at or after `local` closes the segment. Two points at the same time make
        // a jump: exactly at that time the earlier one's value is returned, and just after it
        // interpolation starts from the later one.
        if (local <= pts[i].time) {
            double span = pts[i].time - pts[i - 1].time;
            if (span <= 0) return pts[i].value;
            // Example: a curve starting at 3 with points (0, 0.2) and (2, 0.6), asked at 3.5, has
            // local 0.5 and t 0.25, giving 0.2 + 0.4 * 0.25 = 0.3.
            double t = (local - pts[i - 1].time) / span;
            return float(pts[i - 1].value + (pts[i].value - pts[i - 1].value) * t);
        }
    }
    return pts.back().value;
}

// Latest-started control of `kind` at `time`; a parameter wins a tie with a
// curve because setting a value outright is the more deliberate act.
float controlAt(const AhapPattern& p, AhapControl kind, double time, float fallback) {
    const AhapCurve* curve = nullptr;
    // The binary search needs curves sorted by time. It lands just past the last curve that has
    // started, and one starting exactly at `time` counts as started.
    auto curveEnd = std::upper_bound(p.curves.begin(), p.curves.end(), time,
                                     [](double t, const AhapCurve& c) { return t < c.time; });
    // Walks back from the newest started curve, since the nearest ones may drive the other
    // control. Among curves of one kind with equal start times, the one later in the list wins.
    for (auto it = curveEnd; it != p.curves.begin();) {
        --it;
        if (it->control == kind) {
            curve = &*it;
            break;
        }
    }
    const AhapParameter* param = nullptr;
    auto paramEnd = std::upper_bound(p.parameters.begin(), p.parameters.end(), time,
                                     [](double t, const AhapParameter& q) { return t < q.time; });
    for (auto it = paramEnd; it != p.parameters.begin();) {
        --it;
        if (it->control == kind) {
            param = &*it;
            break;
        }
    }
    // Only start times are compared, so a curve that has run out still wins over an older
    // parameter and holds its last value. Example: with a parameter at 2 and a curve at 2.5, the
    // parameter rules from 2 until 2.5 and the curve from then on, until something newer starts.
    if (param && (!curve || param->time >= curve->time)) return param->value;
    if (curve) return curveValueAt(*curve, time);
    return fallback;
}

float clampUnit(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

// Latest moment at which anything starts, changes or ends; 0 for an empty pattern. Transients
// count by their start alone. Controls count too, so a curve running on after the last event
// lengthens the result.
double AhapPattern::duration() const {
    double end = 0;
    for (const AhapEvent& e : events)
        end = std::max(end, e.time + (e.type == AhapEventType::Continuous ? e.duration : 0.0));
    for (const AhapCurve& c : curves) end = std::max(end, c.time + c.points.back().time);
    for (const AhapParameter& q : parameters) end = std::max(end, q.time);
    return end;
}

// With no intensity control started yet the scale is 1, which leaves event intensities as written.
// The sharpness counterpart falls back to 0 because it is added, not multiplied.
float AhapPattern::intensityScaleAt(double time) const { return controlAt(*this, AhapControl::Intensity, time, 1.0f); }

float AhapPattern::sharpnessOffsetAt(double time) const { return controlAt(*this, AhapControl::Sharpness, time, 0.0f); }

// The control is sampled once, at the event's start, so a curve that moves during a continuous
// event does not show in this value. Example: intensity 0.8 under a scale of 0.5 plays at 0.4.
float AhapPattern::playedIntensity(const AhapEvent& event) const {
    return clampUnit(event.intensity * intensityScaleAt(event.time));
}

float AhapPattern::playedSharpness(const AhapEvent& event) const {
    // Sharpness offsets may be negative and the sum can leave the unit range either way: 0.7 with
    // an offset of 0.5 makes 1.2, which is clamped to 1.
    return clampUnit(event.sharpness + sharpnessOffsetAt(event.time));
}

// ------------------------------------------------------------------- parsing

namespace {

// One row of the control table: the id as spelled in the JSON, the inclusive range its values must
// lie in, and whether entries using it are stored.
struct ControlInfo {
    const char* id;
    float lo, hi;
    bool kept;
    // Meaningful only when `kept` is true. The readers return before using it for other rows, so
    // the Intensity written there is just filler.
    AhapControl control;
};

// Every control id the format defines. Only the first two change what plays
// here; the rest are checked for range and otherwise ignored.
constexpr ControlInfo kControls[] = {
    {"HapticIntensityControl", 0, 1, true, AhapControl::Intensity},
    {"HapticSharpnessControl", -1, 1, true, AhapControl::Sharpness},
    {"HapticAttackTimeControl", -1, 1, false, AhapControl::Intensity},
    {"HapticDecayTimeControl", -1, 1, false, AhapControl::Intensity},
    {"HapticReleaseTimeControl", -1, 1, false, AhapControl::Intensity},
    {"AudioVolumeControl", 0, 1, false, AhapControl::Intensity},
    {"AudioPanControl", -1, 1, false, AhapControl::Intensity},
    {"AudioPitchControl", -1, 1, false, AhapControl::Intensity},
    {"AudioBrightnessControl", -1, 1, false, AhapControl::Intensity},
    {"AudioAttackTimeControl", -1, 1, false, AhapControl::Intensity},
    {"AudioDecayTimeControl", -1, 1, false, AhapControl::Intensity},
    {"AudioReleaseTimeControl", -1, 1, false, AhapControl::Intensity},
};

// Short form for messages, up to six significant digits, so 0.5 prints as "0.5" rather than
// "0.500000".
std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Parameters of a haptic event; all lie within 0..1.
constexpr const char* kEventParams[] = {"HapticIntensity", "HapticSharpness", "AttackTime",
                                        "DecayTime",       "ReleaseTime",     "Sustained"};

// Validates while it reads. Each method returns false as soon as something is wrong, with `error`
// already set by fail(), and callers pass the false straight up without touching the message.
// After a failure the output pattern may be partly filled and must be thrown away, as
// parseAhapDocument() does.
class Reader {
public:
    // Path of the offending value followed by the reason, such as "Pattern[3].Event.Time is
    // negative". Meaningful only after readDocument() has returned false.
    std::string error;

    bool readDocument(const json& doc, AhapPattern& out) {
        if (!doc.is_object()) return fail("document", "is not a JSON object");
        // Metadata is accepted as a key but never looked into, so its content cannot refuse a
        // pattern.
        if (!onlyKeys(doc, "document", {"Version", "Pattern", "Metadata"})) return false;
        // Version is optional; without it out.version keeps its default.
        if (doc.contains("Version")) {
            double v = 0;
            if (!number(doc, "Version", "document", v)) return false;
            // Version 1.0 is the only one the format has.
            if (v != 1.0) return fail("Version", num(v) + " is not supported");
            out.version = v;
        }
        auto it = doc.find("Pattern");
        if (it == doc.end()) return fail("document", "has no Pattern");
        if (!it->is_array()) return fail("Pattern", "is not an array");
        if (it->size() > AhapLimits::kMaxEntries)
            return fail("Pattern", "has " + std::to_string(it->size()) + " entries, more than " +
                                       std::to_string(AhapLimits::kMaxEntries));
        for (std::size_t i = 0; i < it->size(); ++i)
            if (!readEntry((*it)[i], "Pattern[" + std::to_string(i) + "]", out)) return false;
        auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        // Entries may come in any order in the document, but controlAt() searches by time. The
        // sorts must be stable: of two controls of the same kind set at the same time, the one
        // written later has to stay later, because that is the one controlAt() picks.
        std::stable_sort(out.events.begin(), out.events.end(), byTime);
        std::stable_sort(out.curves.begin(), out.curves.end(), byTime);
        std::stable_sort(out.parameters.begin(), out.parameters.end(), byTime);
        return true;
    }

private:
    bool fail(const std::string& where, const std::string& reason) {
        error = where + " " + reason;
        return false;
    }

    // Call only on a value known to be an object: the iterator's key() throws for other JSON
    // types. Refusing unknown keys turns a misspelt optional key into an error instead of a
    // silently used default.
    bool onlyKeys(const json& obj, const std::string& where, std::initializer_list<const char*> keys) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
            if (!known) return fail(where, "has unknown key \"" + it.key() + "\"");
        }
        return true;
    }

    // A required finite number.
    bool number(const json& obj, const char* key, const std::string& where, double& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return fail(where, std::string("has no ") + key);
        if (!it->is_number()) return fail(where + "." + key, "is not a number");
        out = it->get<double>();
        // JSON text has no spelling for NaN or infinity, but a document built in code can hold
        // them. NaN would also slip through inRange() and time(), whose comparisons are all false
        // for it, so this test has to come first.
        if (!std::isfinite(out)) return fail(where + "." + key, "is not finite");
        return true;
    }

    // Serves both absolute times and curve point times relative to the curve's start, so a passing
    // point time does not yet prove that the curve ends within the limit.
    bool time(const json& obj, const std::string& where, double& out) {
        if (!number(obj, "Time", where, out)) return false;
        if (out < 0) return fail(where + ".Time", "is negative");
        if (out > AhapLimits::kMaxSeconds) return fail(where + ".Time", "is past " + secondsLimit());
        return true;
    }

    // Both ends are allowed. `v` must already be known to be finite, which number() ensures.
    bool inRange(double v, double lo, double hi, const std::string& where) {
        if (v < lo || v > hi) return fail(where, num(v) + " is outside " + num(lo) + ".." + num(hi));
        return true;
    }

    static std::string secondsLimit() { return num(AhapLimits::kMaxSeconds) + " s"; }

    bool readEntry(const json& entry, const std::string& where, AhapPattern& out) {
        if (!entry.is_object()) return fail(where, "is not an object");
        // Exactly one key means an entry cannot be both an event and a control, and it guarantees
        // that entry.begin() below has a key to name.
        if (entry.size() != 1) return fail(where, "must hold exactly one of Event, Parameter, ParameterCurve");
        if (auto it = entry.find("Event"); it != entry.end()) return readEvent(*it, where + ".Event", out);
        if (auto it = entry.find("ParameterCurve"); it != entry.end())
            return readCurve(*it, where + ".ParameterCurve", out);
        if (auto it = entry.find("Parameter"); it != entry.end()) return readParameter(*it, where + ".Parameter", out);
        return fail(where, "has unknown key \"" + entry.begin().key() + "\"");
    }

    bool readEvent(const json& ev, const std::string& where, AhapPattern& out) {
        if (!ev.is_object()) return fail(where, "is not an object");
        AhapEvent event;
        // Time is checked before the type is looked at, so even an audio event that will be
        // ignored must carry a valid one.
        if (!time(ev, where, event.time)) return false;
        auto typeIt = ev.find("EventType");
        if (typeIt == ev.end()) return fail(where, "has no EventType");
        if (!typeIt->is_string()) return fail(where + ".EventType", "is not a string");
        const std::string& type = typeIt->get_ref<const std::string&>();
        // Returns before the key check below, so the audio events' own keys, which that list
        // lacks, do not refuse the pattern.
        if (type == "AudioContinuous" || type == "AudioCustom") {
            // Sound belongs to the audio system; the pattern still loads.
            ++out.ignoredEntries;
            return true;
        }
        if (type == "HapticTransient") {
            event.type = AhapEventType::Transient;
        } else if (type == "HapticContinuous") {
            event.type = AhapEventType::Continuous;
        } else {
            return fail(where + ".EventType", "\"" + type + "\" is not a known event type");
        }
        if (!onlyKeys(ev, where, {"Time", "EventType", "EventDuration", "EventParameters"})) return false;
        if (ev.contains("EventDuration")) {
            if (!number(ev, "EventDuration", where, event.duration)) return false;
            // A continuous event needs a duration above 0, while a transient may state 0. The
            // negative check below therefore matters only for transients.
            if (event.type == AhapEventType::Continuous && event.duration <= 0)
                return fail(where + ".EventDuration", "must be above 0");
            if (event.duration < 0) return fail(where + ".EventDuration", "is negative");
            if (event.type == AhapEventType::Continuous && event.duration > AhapLimits::kMaxEventSeconds)
                return fail(where + ".EventDuration", "is longer than " + num(AhapLimits::kMaxEventSeconds) + " s");
        } else if (event.type == AhapEventType::Continuous) {
            return fail(where, "is HapticContinuous but has no EventDuration");
        }
        // A transient's duration means nothing to the device.
        if (event.type == AhapEventType::Transient) event.duration = 0;
        // Start and duration can each be within bounds and still add up to an end past the limit.
        if (event.time + event.duration > AhapLimits::kMaxSeconds) return fail(where, "ends past " + secondsLimit());
        // Parameters are optional; intensity and sharpness keep AhapEvent's defaults when not
        // given. The event is appended only after they pass, so a bad one never enters the list.
        if (ev.contains("EventParameters") && !readEventParameters(ev.at("EventParameters"), where, event))
            return false;
        out.events.push_back(event);
        return true;
    }

    bool readEventParameters(const json& params, const std::string& owner, AhapEvent& event) {
        std::string where = owner + ".EventParameters";
        if (!params.is_array()) return fail(where, "is not an array");
        // One flag per known parameter id, in table order, to catch an id listed twice, where it
        // would be unclear which value counts.
        bool seen[std::size(kEventParams)] = {};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const json& p = params[i];
            std::string at = where + "[" + std::to_string(i) + "]";
            if (!p.is_object()) return fail(at, "is not an object");
            if (!onlyKeys(p, at, {"ParameterID", "ParameterValue"})) return false;
            std::string id;
            if (!parameterId(p, at, id)) return false;
            auto known =
                std::find_if(std::begin(kEventParams), std::end(kEventParams), [&](const char* k) { return id == k; });
            if (known == std::end(kEventParams))
                return fail(at + ".ParameterID", "\"" + id + "\" is not a haptic event parameter");
            std::size_t index = std::size_t(known - std::begin(kEventParams));
            if (seen[index]) return fail(at, "repeats " + id);
            seen[index] = true;
            double v = 0;
            if (!number(p, "ParameterValue", at, v)) return false;
            if (!inRange(v, 0, 1, at + ".ParameterValue")) return false;
            // The index is the id's place in kEventParams, so HapticIntensity and HapticSharpness
            // must stay first and second there. The other parameters are checked for range and
            // then dropped.
            if (index == 0) event.intensity = float(v);
            if (index == 1) event.sharpness = float(v);
        }
        return true;
    }

    bool parameterId(const json& obj, const std::string& where, std::string& id) {
        auto it = obj.find("ParameterID");
        if (it == obj.end()) return fail(where, "has no ParameterID");
        if (!it->is_string()) return fail(where + ".ParameterID", "is not a string");
        id = it->get<std::string>();
        return true;
    }

    // On success `info` points into the static kControls table, so it stays valid and needs no
    // freeing. On failure it is left as it was.
    bool control(const json& obj, const std::string& where, const ControlInfo*& info) {
        std::string id;
        if (!parameterId(obj, where, id)) return false;
        for (const ControlInfo& c : kControls) {
            if (id == c.id) {
                info = &c;
                return true;
            }
        }
        return fail(where + ".ParameterID", "\"" + id + "\" is not a known control");
    }

    bool readParameter(const json& obj, const std::string& where, AhapPattern& out) {
        if (!obj.is_object()) return fail(where, "is not an object");
        if (!onlyKeys(obj, where, {"ParameterID", "Time", "ParameterValue"})) return false;
        const ControlInfo* info = nullptr;
        AhapParameter param;
        double v = 0;
        // control() runs first and stops the chain when it fails, so `info` is never null at the
        // range check.
        if (!control(obj, where, info) || !time(obj, where, param.time)) return false;
        if (!number(obj, "ParameterValue", where, v)) return false;
        if (!inRange(v, info->lo, info->hi, where + ".ParameterValue")) return false;
        // Dropped only after its id, time and value have passed, so a bad value refuses the
        // pattern even for a control that has no effect here. The count tells the caller how many
        // entries were left out.
        if (!info->kept) {
            ++out.ignoredEntries;
            return true;
        }
        param.control = info->control;
        param.value = float(v);
        out.parameters.push_back(param);
        return true;
    }

    bool readCurve(const json& obj, const std::string& where, AhapPattern& out) {
        if (!obj.is_object()) return fail(where, "is not an object");
        if (!onlyKeys(obj, where, {"ParameterID", "Time", "ParameterCurveControlPoints"})) return false;
        const ControlInfo* info = nullptr;
        AhapCurve curve;
        if (!control(obj, where, info) || !time(obj, where, curve.time)) return false;
        auto it = obj.find("ParameterCurveControlPoints");
        if (it == obj.end()) return fail(where, "has no ParameterCurveControlPoints");
        std::string list = where + ".ParameterCurveControlPoints";
        if (!it->is_array()) return fail(list, "is not an array");
        // curveValueAt() and duration() read the first and last point without checking, so a curve
        // without points must not get into the pattern.
        if (it->empty()) return fail(list, "is empty");
        if (it->size() > AhapLimits::kMaxCurvePoints)
            return fail(list, "has more than " + std::to_string(AhapLimits::kMaxCurvePoints) + " points");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& p = (*it)[i];
            std::string at = list + "[" + std::to_string(i) + "]";
            if (!p.is_object()) return fail(at, "is not an object");
            if (!onlyKeys(p, at, {"Time", "ParameterValue"})) return false;
            AhapControlPoint point;
            double v = 0;
            if (!time(p, at, point.time) || !number(p, "ParameterValue", at, v)) return false;
            if (!inRange(v, info->lo, info->hi, at + ".ParameterValue")) return false;
            // Equal times are allowed and make a jump in value. Going back is refused because
            // curveValueAt() scans forward and takes the first segment that reaches the asked
            // time.
            if (!curve.points.empty() && point.time < curve.points.back().time)
                return fail(at + ".Time", "goes back before the previous point");
            point.value = float(v);
            curve.points.push_back(point);
        }
        // Point times never decrease, so the last one marks the curve's end. Its start and that
        // offset were each checked alone, and only their sum shows whether it ends in time.
        if (curve.time + curve.points.back().time > AhapLimits::kMaxSeconds)
            return fail(where, "ends past " + secondsLimit());
        if (!info->kept) {
            ++out.ignoredEntries;
            return true;
        }
        curve.control = info->control;
        out.curves.push_back(std::move(curve));
        return true;
    }
};

// Single exit for every refusal: one log line naming the pattern, the bare reason copied to
// `error` when the caller passed one, and an empty result to return directly.
std::optional<AhapPattern> refuse(std::string_view name, const std::string& reason, std::string* error) {
    std::string shown = name.empty() ? std::string("(unnamed)") : std::string(name);
    Log::error("haptic pattern '" + shown + "' refused: " + reason);
    if (error) *error = reason;
    return std::nullopt;
}

// nlohmann's messages start with "[json.exception.kind.N] "; the rest is the useful part.
std::string jsonReason(const json::exception& e) {
    std::string text = e.what();
    if (!text.empty() && text.front() == '[') {
        auto close = text.find("] ");
        if (close != std::string::npos) text.erase(0, close + 2);
    }
    return text;
}

// Deepest nesting of arrays and objects, brackets inside strings skipped. A
// scan of its own because the parser's callback hook costs quadratic time.
int nestingDepth(std::string_view text) {
    // Example: {"a":[1]} gives 2 and a bare number gives 0. Brackets are not matched by kind; an
    // unmatched closing one can take `depth` below 0, but the parser stops with an error at that
    // same character.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash shields just the next character, so \" does not end the string, while in
            // \\" the second backslash is used up and the quote does.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

} // namespace

// Entry point for JSON that is already parsed. The size and nesting limits on text are not applied
// here, only Reader's checks. The pattern is filled locally and returned only on success, so
// callers never see a partial one.
std::optional<AhapPattern> parseAhapDocument(std::string_view name, const nlohmann::json& doc, std::string* error) {
    try {
        AhapPattern pattern;
        Reader reader;
        if (!reader.readDocument(doc, pattern)) return refuse(name, reader.error, error);
        return pattern;
    } catch (const std::exception& e) {
        // Only allocation failure can land here; a pattern is never worth a crash.
        return refuse(name, std::string("could not be read: ") + e.what(), error);
    }
}

// The cheap checks run first: the length, then one pass for nesting, and only then does the parser
// build a document. Empty text passes both and is refused by the parser as not being JSON.
std::optional<AhapPattern> parseAhap(std::string_view name, std::string_view text, std::string* error) {
    if (text.size() > AhapLimits::kMaxTextBytes)
        return refuse(name,
                      "text is " + std::to_string(text.size()) + " bytes, more than " +
                          std::to_string(AhapLimits::kMaxTextBytes),
                      error);
    if (nestingDepth(text) > AhapLimits::kMaxDepth)
        return refuse(name, "JSON is nested deeper than " + std::to_string(AhapLimits::kMaxDepth) + " levels", error);
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        return refuse(name, "text is not JSON: " + jsonReason(e), error);
    }
    return parseAhapDocument(name, doc, error);
}

} // namespace sb
