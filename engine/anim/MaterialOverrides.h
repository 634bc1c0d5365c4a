// Material values written by animation clips ("_BaseColor" channels, "_EmissionStrength"),
// kept apart from the material classes so that animation needs no renderer.
//
// Two ways for the render integration to apply them; either is enough:
//  - push: implement AnimMaterialSink and register it once with
//    engine.setService<AnimMaterialSink>(&sink); every controller then hands it each
//    animated value as it writes it;
//  - pull: when drawing an object, take the AnimController above it
//    (object.getComponentInParent<AnimController>()) and read
//    controller->materialOverrides().color(object, "_BaseColor", materialColour) or
//    .value(object, "_EmissionStrength").
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class SceneObject;

class AnimMaterialSink {
public:
    virtual ~AnimMaterialSink() = default;
    // Called during an AnimController's per-frame (or late per-frame) call, after it has
    // written the transforms, once per animated material value and frame. `channel` is
    // 0..3 (r, g, b, a) for a colour property and -1 for a float property. It may read
    // the scene; it must not destroy `target` nor call back into the controller.
    virtual void setMaterialValue(SceneObject& target, std::string_view property, int channel, float value) = 0;
};

class MaterialOverrides {
public:
    struct Entry {
        Ref<SceneObject> target;
        std::string property;
        int channel = -1; // 0..3 colour channel, -1 float
        float value = 0;
        bool written = false; // false until a clip first writes it
    };

    // The slot of (target, property, channel), added when new. Called when the
    // controller is built, never per frame.
    int slot(SceneObject* target, std::string_view property, int channel);
    void write(int slot, float value) {
        entries_[size_t(slot)].value = value;
        entries_[size_t(slot)].written = true;
    }
    void clear() { entries_.clear(); }

    // The value last written to that property (channel -1: a float property).
    std::optional<float> value(const SceneObject& target, std::string_view property, int channel = -1) const;
    // `base` with the channels of the colour property that animation wrote replaced.
    ColorRgba color(const SceneObject& target, std::string_view property, ColorRgba base) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace sb
