// Lighting and shadows of the GL ES renderer, drawn offscreen: the shipped scene's light
// keeps the palette on top faces, and shadows fall where a caster blocks the light, with
// no self-shadowing speckle on lit faces.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/Light.h"
#include "tests/engine/render/GlTestSupport.h"

namespace engine::test {
namespace {

Color Hex(const std::string& text) {
  const auto channel = [&](size_t at) {
    return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.0f;
  };
  return {channel(1), channel(3), channel(5), 1};
}

// The light of the shipped Game scene, set up as the scene file gives it.
Light& ShippedLight(EngineContext& engine) {
  std::ifstream in(std::string(RAILSKETCH_CONTENT_DIR) + "/scenes/Game.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  for (const nlohmann::json& object : scene.at("objects")) {
    for (const nlohmann::json& c : object.value("components", nlohmann::json::array())) {
      if (c.at("type") != "Light") continue;
      GameObject& go = GameObject::Create(engine, "Light");
      const auto& r = object.at("rotation");
      go.transform().setLocalEulerAngles({r[0].get<float>(), r[1].get<float>(), r[2].get<float>()});
      Light& light = go.addComponent<Light>();
      light.setColor(Hex(c.at("color")));
      light.setIntensity(c.at("intensity"));
      light.setAmbientColor(Hex(c.at("ambientColor")));
      light.setAmbientIntensity(c.at("ambientIntensity"));
      if (c.contains("groundAmbientColor")) light.setGroundAmbientColor(Hex(c["groundAmbientColor"]));
      if (c.contains("shadows")) light.setShadows(c["shadows"]);
      return light;
    }
  }
  throw std::runtime_error("the Game scene has no light");
}

using LightingTest = GlTest;

TEST_F(LightingTest, TopFacesShowThePaletteColoursUnderTheShippedLight) {
  Camera& camera = topCamera();
  ShippedLight(engine_->context());
  GameObject& quad = GameObject::Create(engine_->context(), "Quad");
  quad.transform().setLocalScale(Vec3(0.5f));  // 5 x 5 units, facing up
  auto material = Material::Create(Shader::Lit);
  quad.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Plane"), material);
  const char* palette[] = {"#8BD17C", "#7FC56F", "#4FC3F7", "#FFB74D", "#F06292", "#9575CD",
                           "#B0BEC5", "#4A4E57", "#8D6E63", "#CFD8DC", "#E53935", "#FFCA28",
                           "#1E88E5", "#FDD835", "#EC407A", "#43A047", "#FB8C00", "#00ACC1",
                           "#7E57C2", "#ECEFF1", "#546E7A", "#FF7043"};
  for (const char* hex : palette) {
    SCOPED_TRACE(hex);
    const Color want = Hex(hex);
    material->setColor(want);
    const auto pixel = At(frame(), camera, {0.7f, 0, -0.4f});
    const float channels[3] = {want.r, want.g, want.b};
    for (size_t i = 0; i < 3; ++i) {
      const float w = channels[i] * 255.0f;
      EXPECT_LE(std::abs(static_cast<float>(pixel[i]) - w), std::max(0.05f * w, 2.0f))
          << "channel " << i << " is " << int(pixel[i]) << ", the palette has " << w;
    }
  }
}

// A box on the ground under a light from straight above: its shadow is the ambient share
// of the ground's colour, the ground beside it and the box's own top are fully lit (no
// speckle from a face shadowing itself), and the shadow's edge is soft.
TEST_F(LightingTest, ABoxShadowsTheGroundUnderItAndNotItself) {
  GameObject& cameraObject = GameObject::Create(engine_->context(), "Camera");
  cameraObject.transform().setPosition({0, 20, -20});
  cameraObject.transform().setLocalEulerAngles({45, 0, 0});
  Camera& camera = cameraObject.addComponent<Camera>();
  camera.setOrthographic(true);
  camera.setOrthographicSize(8);
  GameObject& lightObject = GameObject::Create(engine_->context(), "Light");
  lightObject.transform().setLocalEulerAngles({60, 180, 0});  // falling towards the camera
  Light& light = lightObject.addComponent<Light>();
  light.setColor({1, 1, 1, 1});
  light.setIntensity(0.4f);
  light.setAmbientColor({0.6f, 0.6f, 0.6f, 1});
  light.setAmbientIntensity(1);
  const Color green{0.55f, 0.82f, 0.49f, 1}, orange{1, 0.72f, 0.3f, 1};
  GameObject& ground = GameObject::Create(engine_->context(), "Ground");
  ground.transform().setLocalScale(Vec3(3));
  ground.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Plane"),
                                    Material::Create(Shader::Lit, green));
  GameObject& box = GameObject::Create(engine_->context(), "Box");
  box.transform().setPosition({0, 2, 0});
  box.transform().setLocalScale({4, 4, 4});
  box.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Box"),
                                 Material::Create(Shader::Lit, orange));

  const float topLight = 0.6f + 0.4f * std::sin(glm::radians(60.0f));
  const Color litGround{green.r * topLight, green.g * topLight, green.b * topLight, 1};
  const Color shadowGround{green.r * 0.6f, green.g * 0.6f, green.b * 0.6f, 1};
  const Color litTop{std::min(orange.r * topLight, 1.0f), orange.g * topLight, orange.b * topLight, 1};
  const render::Image& image = frame();
  // The light falls towards -Z (the camera) at 60 degrees: the 4-unit box's shadow reaches
  // about 2.3 units past its near side.
  EXPECT_TRUE(Shows(At(image, camera, {0, 0, -3.0f}), shadowGround)) << "in the shadow";
  for (const Vec3& p : {Vec3(-4, 0, -3), Vec3(4, 0, -3), Vec3(0, 0, -5.5f), Vec3(-4, 0, 1)})
    EXPECT_TRUE(Shows(At(image, camera, p), litGround)) << "open ground at " << p.x << ", " << p.z;
  for (float x = -1.5f; x <= 1.5f; x += 0.5f)
    for (float z = -1.5f; z <= 1.5f; z += 0.5f)
      EXPECT_TRUE(Shows(At(image, camera, {x, 4, z}), litTop)) << "box top at " << x << ", " << z;

  // Across the shadow's side edge (x = 2) the ground goes from shadow to light through
  // in-between shades.
  const Vec3 inner = camera.WorldToScreenPoint({1.5f, 0, -3});
  const Vec3 outer = camera.WorldToScreenPoint({2.5f, 0, -3});
  int between = 0;
  for (int x = static_cast<int>(inner.x); x <= static_cast<int>(outer.x); ++x) {
    const int g = image.at(x, static_cast<int>(inner.y))[1];
    if (g > static_cast<int>(shadowGround.g * 255) + 3 && g < static_cast<int>(litGround.g * 255) - 3)
      ++between;
  }
  EXPECT_GE(between, 2) << "a soft edge";

  light.setShadows(false);
  EXPECT_TRUE(Shows(At(frame(), camera, {0, 0, -3.0f}), litGround)) << "shadows switched off";
  light.setShadows(true);
  box.getComponent<MeshRenderer>()->setCastShadows(false);
  EXPECT_TRUE(Shows(At(frame(), camera, {0, 0, -3.0f}), litGround)) << "a box that casts none";
  box.getComponent<MeshRenderer>()->setCastShadows(true);
  ground.getComponent<MeshRenderer>()->setReceiveShadows(false);
  EXPECT_TRUE(Shows(At(frame(), camera, {0, 0, -3.0f}), litGround)) << "ground that receives none";
}

}  // namespace
}  // namespace engine::test
