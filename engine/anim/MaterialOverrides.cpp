/*
 * Stores animated material values in a flat list searched by object, property and channel. A slot
 * is an index into that list, so it survives growth but not clear(), and the lookups skip entries
 * that have not been written yet.
 */
#include "engine/anim/MaterialOverrides.h"

#include "engine/core/SceneObject.h"

namespace sb {

int MaterialOverrides::slot(SceneObject* target, std::string_view property, int channel) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.target.get() == target && e.channel == channel && e.property == property) return int(i);
    }
    Entry e;
    e.target = Ref<SceneObject>(target);
    e.property = std::string(property);
    e.channel = channel;
    entries_.push_back(std::move(e));
    return int(entries_.size() - 1);
}

std::optional<float> MaterialOverrides::value(const SceneObject& target, std::string_view property, int channel) const {
    for (const Entry& e : entries_)
        if (e.written && e.target.get() == &target && e.channel == channel && e.property == property) return e.value;
    return std::nullopt;
}

ColorRgba MaterialOverrides::color(const SceneObject& target, std::string_view property, ColorRgba base) const {
    // `base` is this function's own copy, so the pointers change nothing of the caller's. The
    // channel range test below keeps float entries (-1) from indexing this array.
    float* channels[4] = {&base.r, &base.g, &base.b, &base.a};
    for (const Entry& e : entries_)
        if (e.written && e.channel >= 0 && e.channel < 4 && e.target.get() == &target && e.property == property)
            *channels[e.channel] = e.value;
    return base;
}

} // namespace sb
