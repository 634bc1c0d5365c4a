/*
 * Holds named material properties and turns them into the RenderMaterial that the drawing reads.
 * Values come in through the registered fields or, for inline JSON, through readMaterialFields,
 * and onAssetLoaded then replaces non-finite table entries. renderMaterial gathers the current
 * values at each call but keeps the resolved texture until the path changes.
 */
#include "engine/render/MaterialRef.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/draw/TextureRegistry.h"

namespace sb {

SB_REGISTER(MaterialRef, DataAsset) {
    t.field("colors", &MaterialRef::colors, "colour properties by name")
        .field("floats", &MaterialRef::floats, "float properties by name")
        .field("mainTexture", &MaterialRef::mainTexture, "PNG path inside the data folder; \"\" for none")
        .field("mainTextureOffset", &MaterialRef::mainTextureOffset, "uv' = uv * scale + offset")
        .field("mainTextureScale", &MaterialRef::mainTextureScale,
               "repeats of the main texture across the surface, u and v")
        .field("transparent", &MaterialRef::transparent,
               "blended by its alpha; a \"_BaseColor\" alpha below 1 blends too")
        .field("lit", &MaterialRef::lit, "false: the colour as it is, without light or ambient");
}

namespace {

constexpr std::string_view kBaseColor = "_BaseColor";
constexpr std::string_view kEmissionColor = "_EmissionColor";
constexpr std::string_view kEmissionStrength = "_EmissionStrength";

bool finite(ColorRgba c) { return isFinite(c.r) && isFinite(c.g) && isFinite(c.b) && isFinite(c.a); }

} // namespace

void MaterialRef::onAssetLoaded() {
    for (auto& e : colors.entries)
        if (!finite(e.value)) {
            Log::warning("material: colour \"" + e.name + "\" is not a number; using the default");
            e.value = ColorRgba{};
        }
    for (auto& e : floats.entries)
        if (!isFinite(e.value)) {
            Log::warning("material: value \"" + e.name + "\" is not a number; using 0");
            // The entry stays in the table, so getFloat returns this 0: a bad "_EmissionStrength"
            // turns emission off, whereas an unset one would give 1.
            e.value = 0;
        }
}

ColorRgba MaterialRef::getColor(std::string_view name) const {
    // A stored entry wins over the defaults below, even when it is transparent black.
    if (const ColorRgba* c = colors.find(name)) return *c;
    if (name == kBaseColor) return {1, 1, 1, 1};
    if (name == kEmissionColor) return {0, 0, 0, 1};
    return {0, 0, 0, 0};
}

void MaterialRef::setColor(std::string_view name, ColorRgba value) { colors.set(name, value); }

float MaterialRef::getFloat(std::string_view name) const {
    if (const float* f = floats.find(name)) return *f;
    return name == kEmissionStrength ? 1.0f : 0.0f;
}

void MaterialRef::setFloat(std::string_view name, float value) { floats.set(name, value); }

RenderMaterial MaterialRef::renderMaterial(const Engine* engine) const {
    RenderMaterial m;
    m.color = getColor(kBaseColor);
    m.emission = getColor(kEmissionColor);
    m.emissionStrength = getFloat(kEmissionStrength);
    m.lit = lit;
    // Alpha slightly under 1 still counts as opaque: 0.9995 does not blend, 0.99 does.
    m.transparent = transparent || m.color.a < 0.999f;
    m.textureOffset = mainTextureOffset;
    m.textureScale = mainTextureScale;
    // A failed lookup is remembered too, as kNoTexture, so a path outside the data folder is
    // warned about once per path change and not at each call.
    if (!textureResolved_ || resolvedTexture_ != mainTexture) {
        textureResolved_ = true;
        resolvedTexture_ = mainTexture;
        texture_ = kNoTexture;
        if (!mainTexture.empty() && engine) {
            const std::string full = engine->dataPath(mainTexture);
            if (full.empty()) Log::warning("material: main texture \"" + mainTexture + "\" is outside the data folder");
            else texture_ = TextureRegistry::fromFile(full);
        }
    }
    m.texture = texture_;
    return m;
}

void readMaterialFields(MaterialRef& out, const nlohmann::json& j, LoadContext& c) {
    // Returns before touching the material, so it keeps the values it had.
    if (!j.is_object()) {
        c.error("expected a material object");
        return;
    }
    const TypeInfo* type = TypeRegistry::findNative(std::type_index(typeid(MaterialRef)));
    if (type) out.setTypeInfo(type);
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::PathScope s(c, it.key());
        const FieldInfo* f = type ? type->findField(it.key()) : nullptr;
        // An unknown key is reported and the loop goes on, so the remaining fields are still read.
        // If the type is not registered, each key ends up here.
        if (!f) c.error("unknown material field");
        else f->read(out, it.value(), c);
    }
    // Inline fields get the same finite checks as a material file; this must follow the loop, once
    // the tables are filled.
    out.onAssetLoaded();
}

} // namespace sb
