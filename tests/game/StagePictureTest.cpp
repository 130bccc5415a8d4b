// A shipped stage as a player sees it at 540 x 960 (offscreen GL ES): buildings anchor on
// the ground with a shadow, and the drawn rail's edges are smoothed.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/Stage.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using Pixel = std::array<int, 3>;

int Sum(const Pixel& p) { return p[0] + p[1] + p[2]; }
int Distance(const Pixel& a, const Pixel& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class StagePictureTest : public ::testing::Test {
 protected:
  void Load(const char* stage) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::render::VideoOptions video;
    video.window = true;
    video.width = 540;
    video.height = 960;
    h_ = std::make_unique<GameplayHarness>(stage, 1, video);
  }
  void TearDown() override { h_.reset(); }

  const engine::render::Image& picture() {
    h_->engine().render().requestCapture();
    h_->RunFrames(1);
    return h_->engine().render().capture();
  }
  static Pixel At(const engine::render::Image& image, engine::Vec2 p) {
    const auto c = image.at(static_cast<int>(p.x), static_cast<int>(p.y));
    return {c[0], c[1], c[2]};
  }
  // Whether the pixel shows bare ground (either checker shade of any scenery theme, lit from
  // above).
  static bool Ground(const Pixel& p) {
    static const Pixel kGround[] = {{0x8B, 0xD1, 0x7C}, {0x7F, 0xC5, 0x6F},   // meadow
                                    {0xB9, 0xD9, 0x87}, {0xAB, 0xCD, 0x79},   // autumn
                                    {0x7C, 0xCF, 0xA0}, {0x70, 0xC3, 0x93}};  // lakeland
    for (const Pixel& g : kGround)
      if (Distance(p, g) < 24) return true;
    return false;
  }

  std::unique_ptr<GameplayHarness> h_;
};

TEST_F(StagePictureTest, GroundInABuildingsShadowIsDarkerThanOpenGround) {
  Load("Stage1");  // buildings standing free on the meadow
  engine::Light* light = h_->engine().render().list().mainLight();
  ASSERT_NE(light, nullptr);
  const engine::Vec3 d = light->direction();
  const engine::Vec2 away = glm::normalize(engine::Vec2(d.x, d.z));  // where shadows fall

  // Each building's footprint and height, from the meshes it is made of.
  struct Footprint {
    engine::Vec3 lo, hi;
  };
  std::vector<Footprint> buildings;
  for (engine::GameObject* root : h_->stage().gameObject().scene()->rootObjects()) {
    std::vector<engine::MeshRenderer*> renderers;
    root->getComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* r : renderers) {
      if (r->gameObject().name().rfind("Building", 0) != 0 &&
          (!r->gameObject().transform().parent() ||
           r->gameObject().transform().parent()->gameObject().name().rfind("Building", 0) != 0))
        continue;
      const engine::Mesh* mesh = r->drawMesh();
      if (!mesh) continue;
      const engine::Mat4 m = r->drawMatrix();
      Footprint f{engine::Vec3(m * glm::vec4(mesh->boundsMin(), 1)),
                  engine::Vec3(m * glm::vec4(mesh->boundsMax(), 1))};
      buildings.push_back({glm::min(f.lo, f.hi), glm::max(f.lo, f.hi)});
    }
  }
  ASSERT_FALSE(buildings.empty()) << "the stage has buildings";

  const engine::render::Image& shaded = picture();
  const std::vector<uint8_t> withShadows = shaded.rgba;
  light->setShadows(false);
  const engine::render::Image& plain = picture();
  light->setShadows(true);

  int samples = 0;
  for (const Footprint& b : buildings) {
    const engine::Vec2 centre((b.lo.x + b.hi.x) / 2, (b.lo.z + b.hi.z) / 2);
    const engine::Vec2 half((b.hi.x - b.lo.x) / 2, (b.hi.z - b.lo.z) / 2);
    // Just past the footprint where the shadow falls, and as far on the lit side.
    const float reach = std::abs(away.x) * half.x + std::abs(away.y) * half.y + 1.5f;
    const engine::Vec2 s2 = centre + away * reach, o2 = centre - away * reach;
    const engine::Vec2 s = h_->ScreenOf({s2.x, 0, s2.y}), o = h_->ScreenOf({o2.x, 0, o2.y});
    engine::render::Image with = plain;
    with.rgba = withShadows;
    const Pixel shadow = At(with, s), shadowPlain = At(plain, s);
    const Pixel open = At(with, o), openPlain = At(plain, o);
    if (!Ground(shadowPlain) || !Ground(openPlain)) continue;  // a road or a tree there
    ++samples;
    SCOPED_TRACE("building at " + std::to_string(centre.x) + ", " + std::to_string(centre.y));
    EXPECT_LE(Sum(shadow), 0.85 * Sum(open) * Sum(shadowPlain) / Sum(openPlain))
        << "the shadow is at least 15 % darker than the open ground beside it";
    EXPECT_LE(Sum(shadow), 0.85 * Sum(shadowPlain));
    EXPECT_LE(Distance(open, openPlain), 6) << "the lit side is left as it is";
  }
  EXPECT_GT(samples, 0) << "no building had bare ground on both sides";
}

TEST_F(StagePictureTest, TheRailsEdgesAgainstTheGroundAreSmoothed) {
  Load("Stage7");
  const std::vector<engine::Vec3> route = h_->RouteToDestination();
  h_->Stroke(route);
  h_->RunFrames(20);
  const engine::render::Image& image = picture();
  const engine::Vec2 a = h_->ScreenOf(route.front()), b = h_->ScreenOf(route.back());
  const engine::Vec2 along = glm::normalize(b - a), across(-along.y, along.x);

  // Flat-shaded surfaces each show one colour (two where a shadow falls), so without
  // smoothing the pixels across the rail take only a few values; with it, the pixels on
  // its edges blend the ground with the sleepers and rails in many shades between.
  std::set<Pixel> colours;
  int walks = 0;
  for (float t : {0.12f, 0.15f, 0.18f, 0.5f, 0.53f, 0.56f, 0.6f}) {
    const engine::Vec2 mid = a + (b - a) * t;
    if (!Ground(At(image, mid + across * 24.0f)) || !Ground(At(image, mid - across * 24.0f)))
      continue;  // a road or a platform beside the rail there
    ++walks;
    for (int i = -24; i <= 24; ++i) colours.insert(At(image, mid + across * static_cast<float>(i)));
  }
  ASSERT_GE(walks, 3) << "the rail runs over bare ground";
  // (Measured with the lighting computed per vertex: 19 without multisampling, 38 with it;
  // the soft edges of the rail's own shadow account for most of the former.)
  EXPECT_GE(colours.size(), 30u) << "the rail's edges show in-between colours";
}

}  // namespace
