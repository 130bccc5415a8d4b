#pragma once
// A window-backed engine for render tests. SDL's offscreen driver gives a real GL ES context
// (Mesa's llvmpipe) with no display; where it cannot be made the tests fail loudly rather
// than skip, because a renderer that is never exercised is not known to work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine::test {

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EngineOptions options;
    options.video.window = true;
    try {
      engine_ = std::make_unique<Engine>(options);
    } catch (const std::exception& e) {
      FAIL() << "cannot open an offscreen window with GL ES 3: " << e.what();
    }
    engine_->scenes().createScene("Test");
  }
  void TearDown() override { engine_.reset(); }

  // Runs one frame and returns what it showed.
  const render::Image& frame() {
    engine_->render().requestCapture();
    engine_->runFrame();
    return engine_->render().capture();
  }
  const render::FrameStats& stats() { return engine_->render().renderer().lastFrameStats(); }

  // An orthographic camera 10 above the origin looking straight down: screen right is +X,
  // screen up is +Z, and the view is 10 units high.
  Camera& topCamera(const Color& clear = {0, 0, 0, 1}) {
    GameObject& go = GameObject::Create(engine_->context(), "Camera");
    go.transform().setPosition({0, 10, 0});
    go.transform().setLocalEulerAngles({90, 0, 0});
    Camera& c = go.addComponent<Camera>();
    c.setOrthographic(true);
    c.setOrthographicSize(5);
    c.setClearColor(clear);
    return c;
  }

  // An unlit object (its pixels show exactly its colour).
  GameObject& shape(const char* mesh, const Vec3& position, const Color& color, float scale = 1,
                    int layer = 0) {
    GameObject& go = GameObject::Create(engine_->context(), mesh);
    go.setLayer(layer);
    go.transform().setPosition(position);
    go.transform().setLocalScale(Vec3(scale));
    go.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), mesh),
                                  Material::Create(Shader::Unlit, color));
    return go;
  }

  // The pixel where a world point shows through `camera`.
  static std::array<uint8_t, 4> At(const render::Image& image, const Camera& camera,
                                   const Vec3& world) {
    const Vec3 p = camera.WorldToScreenPoint(world);
    return image.at(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::unique_ptr<Engine> engine_;
};

// Matches a pixel against a colour, allowing for 8-bit rounding.
inline ::testing::AssertionResult Shows(const std::array<uint8_t, 4>& pixel, const Color& c,
                                        int tolerance = 2) {
  const float want[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    const int w = static_cast<int>(want[i] * 255.0f + 0.5f);
    if (std::abs(static_cast<int>(pixel[static_cast<size_t>(i)]) - w) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2])
             << ") is not (" << static_cast<int>(c.r * 255 + 0.5f) << ", "
             << static_cast<int>(c.g * 255 + 0.5f) << ", " << static_cast<int>(c.b * 255 + 0.5f)
             << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace engine::test
