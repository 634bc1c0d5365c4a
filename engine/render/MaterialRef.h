// A material: colour and float properties by name, a main texture with its
// offset and scale, a see-through flag and a lit flag. The drawing reads
//   "_BaseColor"         colour (white when unset); its alpha is the opacity,
//   "_EmissionColor"     colour added after lighting (black when unset),
//   "_EmissionStrength"  float multiplying the emission (1 when unset);
// other names are kept for game code and animation but not drawn.
//
// Materials are shared: every renderer naming the same material file, and
// every copy of a template, draws with the one instance, so changing it changes
// all of them. A renderer that needs its own asks RendererRef::material(i).
//
// A material file (data/materials/Wall.json), referred to as
// {"asset": "materials/Wall.json"} from scene data:
//   {"type": "MaterialRef", "fields": {
//      "colors": {"_BaseColor": [0.9, 0.8, 0.7, 1], "_EmissionColor": [1, 1, 0]},
//      "floats": {"_EmissionStrength": 0},
//      "mainTexture": "textures/wall.png", "mainTextureOffset": [0, 0], "mainTextureScale": [1, 1],
//      "transparent": false, "lit": true}}
// The same fields can stand inline in a renderer's "materials" list (see
// RendererRef.h); such a material is shared by that renderer and its copies.
#pragma once

#include "engine/core/Reflection.h"
#include "engine/draw/RenderFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace sb {

class Engine;

// Values under names, in the order first set. Scene data: {"name": value, ...}.
template <class T>
struct NamedValues {
    struct Entry {
        std::string name;
        T value{};
    };
    std::vector<Entry> entries;

    const T* find(std::string_view name) const {
        for (const Entry& e : entries)
            if (e.name == name) return &e.value;
        return nullptr;
    }
    void set(std::string_view name, const T& value) {
        for (Entry& e : entries)
            if (e.name == name) {
                e.value = value;
                return;
            }
        entries.push_back({std::string(name), value});
    }
};

template <class T>
struct FieldCodec<NamedValues<T>> {
    static constexpr const char* name = "table of named values";
    static void read(NamedValues<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_object()) {
            c.error("expected an object of named values");
            return;
        }
        v.entries.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::PathScope s(c, it.key());
            T value{};
            FieldCodec<T>::read(value, it.value(), c);
            v.set(it.key(), value);
        }
    }
};

class MaterialRef : public DataAsset {
public:
    NamedValues<ColorRgba> colors; // colour properties by name
    NamedValues<float> floats;     // float properties by name
    std::string mainTexture;       // PNG path inside the data folder; "" for none
    Vec2 mainTextureOffset{0, 0};  // uv' = uv * scale + offset
    Vec2 mainTextureScale{1, 1};
    bool transparent = false; // blended by its alpha; a "_BaseColor" alpha below 1 blends too
    bool lit = true;          // false: the colour as it is, without light or ambient

    // Checks the values read from data; bad ones are logged and replaced.
    void onAssetLoaded() override;

    // A colour property; unset names give the drawing's default (see above), or
    // transparent black for names the drawing does not know.
    ColorRgba getColor(std::string_view name) const;
    void setColor(std::string_view name, ColorRgba value);
    bool hasColor(std::string_view name) const { return colors.find(name) != nullptr; }
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    bool hasFloat(std::string_view name) const { return floats.find(name) != nullptr; }

    // "_BaseColor".
    ColorRgba color() const { return getColor("_BaseColor"); }
    void setColor(ColorRgba value) { setColor("_BaseColor", value); }

    // The drawing's view of this material. The texture path is resolved inside
    // the data folder of `engine` (none without one) once per path change.
    RenderMaterial renderMaterial(const Engine* engine) const;

private:
    mutable std::string resolvedTexture_;
    mutable TextureId texture_ = kNoTexture;
    mutable bool textureResolved_ = false;
};

// Reads a material's fields from an inline JSON object, reporting problems at
// their path; `out` keeps the values that read well.
void readMaterialFields(MaterialRef& out, const nlohmann::json& j, LoadContext& c);

} // namespace sb
