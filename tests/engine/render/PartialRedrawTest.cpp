// Frames that draw again only where the picture changed: after every kind of change, the
// picture equals a full redraw of the same scene byte for byte, and a still scene draws
// nothing again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/UiDrawList.h"
#include "tests/engine/render/GlTestSupport.h"

namespace engine::test {
namespace {

// A lit, shadowed scene seen at an angle from a still camera: a ground that receives, a
// tall box and a small moving box that cast, and an unlit marker.
class PartialRedrawTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    GameObject& cameraObject = GameObject::Create(engine_->context(), "Camera");
    cameraObject.transform().setPosition({0, 20, -20});
    cameraObject.transform().setLocalEulerAngles({45, 0, 0});
    camera = &cameraObject.addComponent<Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(8);
    camera->setClearColor({0.6f, 0.85f, 0.95f, 1});
    GameObject& lightObject = GameObject::Create(engine_->context(), "Light");
    lightObject.transform().setLocalEulerAngles({55, 150, 0});
    light = &lightObject.addComponent<Light>();
    light->setIntensity(0.5f);
    light->setAmbientColor({0.6f, 0.6f, 0.6f, 1});
    GameObject& ground = GameObject::Create(engine_->context(), "Ground");
    ground.transform().setLocalScale(Vec3(4));
    ground.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Plane"),
                                      Material::Create(Shader::Lit, {0.55f, 0.82f, 0.49f, 1}));
    tower = &GameObject::Create(engine_->context(), "Tower");
    tower->transform().setPosition({-3, 2, 2});
    tower->transform().setLocalScale({2, 4, 2});
    tower->addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Box"),
                                      Material::Create(Shader::Lit, {0.9f, 0.6f, 0.4f, 1}));
    mover = &GameObject::Create(engine_->context(), "Mover");
    mover->transform().setPosition({2, 0.5f, -2});
    moverMaterial = Material::Create(Shader::Lit, {0.9f, 0.3f, 0.3f, 1});
    mover->addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Box"), moverMaterial);
    marker = &shape("Sphere", {4, 1, 3}, {0.2f, 0.2f, 0.9f, 1}, 1.5f);
  }

  // The frame drawn as it comes (partly, where it can) and the same scene drawn whole.
  std::pair<render::Image, render::Image> partialAndWhole() {
    render::Image partial = frame();
    partialPixels = stats().redrawnPixels;
    engine_->render().renderer().setPartialRedraw(false);
    render::Image whole = frame();
    engine_->render().renderer().setPartialRedraw(true);
    return {partial, whole};
  }

  static int ScreenPixels() { return 540 * 960; }

 public:  // the cases below change these
  using GlTest::shape;
  Camera* camera = nullptr;
  Light* light = nullptr;
  GameObject* tower = nullptr;
  GameObject* mover = nullptr;
  GameObject* marker = nullptr;
  std::shared_ptr<Material> moverMaterial;
  int partialPixels = 0;
};

TEST_F(PartialRedrawTest, AStillSceneDrawsNothingAgainAndShowsTheSamePicture) {
  const render::Image first = frame();
  EXPECT_EQ(stats().redrawnPixels, ScreenPixels()) << "the first frame draws everything";
  const render::Image second = frame();
  EXPECT_EQ(stats().redrawnPixels, 0);
  EXPECT_EQ(stats().drawCalls, 0);
  EXPECT_EQ(second.rgba, first.rgba);
}

// Each change redraws part of the screen only, and what it shows is what a full redraw
// shows: the old and the new place of what moved, with its shadow on the ground.
TEST_F(PartialRedrawTest, EveryKindOfChangeGivesThePictureOfAFullRedraw) {
  struct Case {
    const char* what;
    std::function<void(PartialRedrawTest&)> change;
  } cases[] = {
      {"a caster moves", [](PartialRedrawTest& t) {
         t.mover->transform().setPosition({1, 0.5f, -1});
       }},
      {"a caster moves into the tower's shadow", [](PartialRedrawTest& t) {
         t.mover->transform().setPosition({-2, 0.5f, 3.5f});
       }},
      {"a caster turns", [](PartialRedrawTest& t) {
         t.mover->transform().setLocalEulerAngles({0, 30, 0});
       }},
      {"a material's colour changes", [](PartialRedrawTest& t) {
         t.moverMaterial->setColor({0.3f, 0.3f, 0.9f, 1});
       }},
      {"an object goes", [](PartialRedrawTest& t) { t.marker->setActive(false); }},
      {"an object comes back", [](PartialRedrawTest& t) { t.marker->setActive(true); }},
      {"a caster stops casting", [](PartialRedrawTest& t) {
         t.tower->getComponent<MeshRenderer>()->setCastShadows(false);
       }},
      {"a mesh changes its data", [](PartialRedrawTest& t) {
         auto mesh = std::make_shared<Mesh>(meshes::Box());
         t.mover->addComponent<MeshFilter>().setMesh(mesh);
         MeshData bigger = meshes::Box();
         for (Vec3& p : bigger.positions) p *= 1.5f;
         mesh->swapData(bigger);
       }},
      {"two objects far apart change at once", [](PartialRedrawTest& t) {
         t.mover->transform().setPosition({-3.5f, 0.5f, -4});
         t.marker->transform().setPosition({4, 1, 3.5f});
       }},
      {"one object goes and another comes elsewhere in the same frame",
       [](PartialRedrawTest& t) {
         t.marker->setActive(false);
         t.marker = &t.shape("Sphere", {-4, 1, -3}, {0.9f, 0.9f, 0.2f, 1}, 1.5f);
       }},
      {"an object is disabled and enabled again in the same frame", [](PartialRedrawTest& t) {
         auto* renderer = t.mover->getComponent<MeshRenderer>();
         renderer->setEnabled(false);
         renderer->setEnabled(true);
         t.mover->transform().setPosition({0, 0.5f, 0});
       }},
      {"a caster is destroyed", [](PartialRedrawTest& t) {
         GameObject::DestroyImmediate(t.tower);
         t.tower = nullptr;
       }},
      {"a long caster turned on two axes moves", [](PartialRedrawTest& t) {
         t.mover->transform().setLocalScale({5, 0.3f, 0.4f});
         t.mover->transform().setLocalEulerAngles({0, 35, 20});
         t.mover->transform().setPosition({0.5f, 1, 0});
       }},
      {"a caster rises, its shadow falling further off", [](PartialRedrawTest& t) {
         t.mover->transform().setPosition({0.5f, 4, 0});
       }},
  };
  frame();
  frame();
  ASSERT_EQ(stats().redrawnPixels, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*this);
    const auto [partial, whole] = partialAndWhole();
    EXPECT_GT(partialPixels, 0) << "the change is drawn";
    EXPECT_LT(partialPixels, ScreenPixels()) << "only around the change";
    EXPECT_TRUE(partial.rgba == whole.rgba) << "the picture differs from a full redraw";
  }
}

// What moved is measured by its mesh's box: a long rod turned across the view redraws the
// screen box of its corners at its old and new place, far less than a sphere around it.
TEST_F(PartialRedrawTest, AMovedObjectRedrawsTheScreenBoxOfItsCorners) {
  GameObject& rod = shape("Box", {0, 0.2f, 0}, {0.9f, 0.9f, 0.2f, 1});
  rod.transform().setLocalScale({6, 0.2f, 0.2f});
  rod.transform().setLocalEulerAngles({0, 45, 0});
  frame();
  frame();
  ASSERT_EQ(stats().redrawnPixels, 0);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  const auto spanCorners = [&] {
    for (int i = 0; i < 8; ++i) {
      const Vec3 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
      const Vec3 world = Vec3(rod.transform().localToWorldMatrix() * glm::vec4(local, 1.0f));
      const Vec3 p = camera->WorldToScreenPoint(world);
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
  };
  spanCorners();
  rod.transform().setPosition({0.05f, 0.2f, 0});
  spanCorners();
  // Two pixels of margin on each side, as the renderer keeps for smoothed edges.
  const float box = (std::ceil(x1) - std::floor(x0) + 4) * (std::ceil(y1) - std::floor(y0) + 4);
  const auto [partial, whole] = partialAndWhole();
  EXPECT_GT(partialPixels, 0);
  EXPECT_LE(partialPixels, box) << "more than the rod's box is drawn again";
  EXPECT_TRUE(partial.rgba == whole.rgba);
}

// The screen keeps its pixels between frames, so UI that moves must not leave a trail.
TEST_F(PartialRedrawTest, UiThatMovesLeavesNoTrail) {
  render::UiDrawList& ui = engine_->render().uiDrawList();
  ui.addRect({40, 40, 120, 60}, {1, 1, 1, 1}, 8);
  ui.addText("Stage 7", {40, 300, 200, 40}, {0, 0, 0, 1}, 32);
  frame();
  ui.addRect({300, 600, 120, 60}, {1, 1, 1, 1}, 8);
  const render::Image partial = frame();
  engine_->render().renderer().setPartialRedraw(false);
  ui.addRect({300, 600, 120, 60}, {1, 1, 1, 1}, 8);
  const render::Image whole = frame();
  EXPECT_TRUE(partial.rgba == whole.rgba) << "the old UI shows through";
}

// A change that touches every pixel (the light, the camera) redraws the whole screen.
TEST_F(PartialRedrawTest, ALightOrCameraChangeRedrawsEverything) {
  struct Case {
    const char* what;
    std::function<void(PartialRedrawTest&)> change;
  } cases[] = {
      {"the light dims", [](PartialRedrawTest& t) { t.light->setIntensity(0.3f); }},
      {"the light turns", [](PartialRedrawTest& t) {
         t.light->transform().setLocalEulerAngles({60, 170, 0});
       }},
      {"the camera moves", [](PartialRedrawTest& t) {
         t.camera->transform().setPosition({0.5f, 20, -20});
       }},
      {"the camera zooms", [](PartialRedrawTest& t) { t.camera->setOrthographicSize(9); }},
  };
  frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*this);
    const auto [partial, whole] = partialAndWhole();
    EXPECT_EQ(partialPixels, ScreenPixels());
    EXPECT_TRUE(partial.rgba == whole.rgba);
  }
}

}  // namespace
}  // namespace engine::test
