// Shared pieces of the render model tests: an engine with the interface and
// render systems, a main camera and lit objects built in code, materials kept
// alive by the fixture, and a headless GL context for the pixel checks.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/draw/Image.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/MaterialRef.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RendererRef.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sbtest {

class RenderWorld : public ::testing::Test {
protected:
    explicit RenderWorld(int screenWidth = 1080, int screenHeight = 1920);
    void SetUp() override;
    void TearDown() override;

    // The main camera at `position`, looking along +Z unless turned by `euler`.
    sb::ViewCamera* camera(sb::Vec3 position = {0, 0, 0}, sb::Vec3 euler = {0, 0, 0});
    // An object showing a built-in mesh with `material` (none: drawn plain).
    sb::SceneObject* meshObject(const std::string& name, sb::BuiltinMesh mesh, sb::Vec3 position,
                                sb::MaterialRef* material = nullptr, sb::SceneTransform* parent = nullptr);
    // A material owned by the fixture.
    sb::MaterialRef* material(sb::ColorRgba baseColor, bool lit = true);

    void frame() { engine.frame(1.0 / 60); }
    const sb::RenderFrame& drawn() const { return render.frame(); }

    sb::EngineConfig config;
    sb::Engine engine;
    sb::UiSystem ui{engine};
    sb::RenderSystem render{engine};
    sb::Scene* scene = nullptr;
    std::vector<std::unique_ptr<sb::MaterialRef>> materials;
};

std::string outputPath(const std::string& name);

// Each channel within `tolerance` (of 255) of the expected 0..1 colour.
::testing::AssertionResult colorNear(sb::Rgba8 actual, sb::ColorRgba expected, int tolerance = 6);

} // namespace sbtest
