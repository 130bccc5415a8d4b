// Checks the shipped meshes for what makes them look right once the game bends or places them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Resources.h"
#include "engine/render/Mesh.h"

namespace {

using engine::Color;
using engine::Mesh;
using engine::Vec3;

Color Hex(const std::string& hex) {
  const auto channel = [&](int i) {
    return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f;
  };
  return {channel(0), channel(1), channel(2), 1};
}

bool SameColour(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 2e-3f && std::abs(a.g - b.g) < 2e-3f && std::abs(a.b - b.b) < 2e-3f;
}

class ShippedArt : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.resources().SetRoot(RAILSKETCH_CONTENT_DIR);
    railsketch::RegisterContentTypes();
  }

  engine::Engine engine_;
};

// The road piece is bent along curved roads one distinct Z value at a time, and straight in
// between: a stripe that skips rows of the asphalt cuts across the bend's chords and breaks
// away from the road's edge, and a long row makes a bend visibly faceted.
TEST_F(ShippedArt, EveryStripeOfTheRoadPieceBendsRowByRowWithTheAsphalt) {
  const auto road = engine_.resources().Load<Mesh>("RoadSegment");
  const engine::MeshData& d = road->data();
  ASSERT_FALSE(d.colors.empty());
  const float length = road->boundsMax().z - road->boundsMin().z;
  struct Stripe {
    const char* what;
    Color colour;
    float xMin, xMax;  // where its vertices lie across the road
    bool fullLength;
  };
  const Stripe stripes[] = {
      {"asphalt", Hex("#4A4E57"), -9, 9, true},
      {"left edge line", Hex("#ECEFF1"), -9, 0, true},
      {"right edge line", Hex("#ECEFF1"), 0, 9, true},
      {"centre dash", Hex("#FFFFFF"), -1, 1, false},
  };
  std::set<float> asphaltRows;
  for (size_t t = 0; t < d.indices.size(); t += 3)
    if (SameColour(d.colors[d.indices[t]], stripes[0].colour))
      for (int k = 0; k < 3; ++k) asphaltRows.insert(d.positions[d.indices[t + k]].z);
  for (const Stripe& s : stripes) {
    SCOPED_TRACE(s.what);
    std::vector<std::pair<float, float>> spans;
    for (size_t t = 0; t < d.indices.size(); t += 3) {
      const Vec3 &a = d.positions[d.indices[t]], &b = d.positions[d.indices[t + 1]],
                 &c = d.positions[d.indices[t + 2]];
      if (!SameColour(d.colors[d.indices[t]], s.colour)) continue;
      const float x = (a.x + b.x + c.x) / 3;
      if (x < s.xMin || x > s.xMax) continue;
      const float z0 = std::min({a.z, b.z, c.z}), z1 = std::max({a.z, b.z, c.z});
      EXPECT_LE(z1 - z0, length / 8 + 1e-4f) << "a row this long shows as a facet in a bend";
      for (const Vec3* p : {&a, &b, &c})
        EXPECT_TRUE(asphaltRows.count(p->z)) << "z " << p->z << " is not a row of the asphalt";
      spans.emplace_back(z0, z1);
    }
    ASSERT_FALSE(spans.empty());
    if (!s.fullLength) continue;
    std::sort(spans.begin(), spans.end());
    float reached = road->boundsMin().z;
    for (const auto& [z0, z1] : spans) {
      EXPECT_LE(z0, reached + 1e-4f) << "a gap in the stripe before z " << z0;
      reached = std::max(reached, z1);
    }
    EXPECT_GE(reached, road->boundsMax().z - 1e-4f) << "the stripe stops short";
  }
}

// Every hand-built mesh loads, and stays within a budget that keeps a stage of them cheap on a
// software renderer (a stage shows a few dozen of them).
TEST_F(ShippedArt, TheBuiltMeshesLoadWithinATriangleBudget) {
  struct Budget {
    const char* mesh;
    size_t triangles;  // at most
  };
  const Budget budgets[] = {{"TrainEngine", 700},     {"TrainCar", 400},     {"TrainWheel", 80},
                            {"CarBody", 150},         {"CarCabin", 20},      {"CarGlass", 200},
                            {"StationPlatform", 600}, {"StationRoof", 100},  {"StationSign", 80},
                            {"StationArrow", 12},     {"BuildingBody", 60},  {"BuildingRoof", 250},
                            {"BuildingWindows", 100}, {"RockBody", 300},     {"TreeModel", 250},
                            {"WaterShape", 40},       {"WaterRipples", 80},  {"RoadSegment", 80},
                            {"HintDash", 20},         {"FigureSphere", 120}, {"FigureDot", 40},
                            {"FigureCapsule", 140}};
  for (const Budget& b : budgets) {
    SCOPED_TRACE(b.mesh);
    std::shared_ptr<Mesh> mesh;
    ASSERT_NO_THROW(mesh = engine_.resources().Load<Mesh>(b.mesh));
    EXPECT_GT(mesh->triangleCount(), 0u);
    EXPECT_LE(mesh->triangleCount(), b.triangles);
    EXPECT_EQ(mesh->data().colors.size(), mesh->vertices().size()) << "coloured per vertex";
  }
}

}  // namespace
