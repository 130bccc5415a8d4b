// The mesh generator: copies of a segment mesh bent along the route, in the generator's
// local space, rebuilt without allocating once the route's size is steady.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/spline/SplineMesh.h"
#include "tests/engine/spline/SplineTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace engine::spline::test {
namespace {

// Builds generators around one shared source mesh, segment_, which the tests also use to work out
// the expected output. Copies are laid out one after another, so vertex v of copy c is found at c
// * (segment vertex count) + v.
class SplineMeshTest : public SplineTest {
 protected:
  // A rail segment: a box 2 wide, 1 high, spanning z 0..17.
  static std::shared_ptr<Mesh> Segment() {
    MeshData d = meshes::Box();
    // The box is centred on its origin, so z is shifted before it is scaled: -0.5 becomes 0 and
    // 0.5 becomes 17. Normals can stay as they are because scaling along the axes does not turn
    // axis-aligned faces.
    for (Vec3& p : d.positions) p = {p.x * 2, p.y, (p.z + 0.5f) * 17};
    return std::make_shared<Mesh>(std::move(d));
  }

  // Adds no MeshFilter itself; the first test checks that the generator has one after a rebuild.
  // The new object stays at its default position unless a test moves it, so local and world output
  // coincide until then.
  SplineMesh& MakeGenerator(SplineComputer& spline, int count) {
    GameObject& go = GameObject::Create(engine_.context(), "Rail");
    SplineMesh& m = go.addComponent<SplineMesh>();
    m.setSpline(&spline);
    m.AddChannel(segment_, count);
    return m;
  }

  std::shared_ptr<Mesh> segment_ = Segment();
};

// Takes one generator through a normal route, a count of zero and an empty route, then checks a
// second generator whose filter already shows a mesh that others share.
TEST_F(SplineMeshTest, CopiesGiveThatManyTimesTheTrianglesAndNothingGivesNothing) {
  SplineComputer& route = MakeSpline(Points({{0, 0, 0}, {0, 0, 40}, {10, 0, 80}}));
  SplineMesh& m = MakeGenerator(route, 3);
  m.RebuildImmediate();
  ASSERT_NE(m.meshFilter(), nullptr);
  ASSERT_NE(m.meshFilter()->mesh(), nullptr);
  const Mesh& mesh = *m.meshFilter()->mesh();
  EXPECT_EQ(mesh.triangleCount(), 3 * segment_->triangleCount());

  m.GetChannel(0).count = 0;
  m.RebuildImmediate();
  // With nothing to draw the filter still holds a mesh, and that mesh is empty; callers need not
  // expect a null one.
  EXPECT_TRUE(m.meshFilter()->mesh()->empty());

  // The count goes back above zero first, so that the empty result below can come only from the
  // route.
  m.GetChannel(0).count = 5;
  route.SetPoints({});
  m.RebuildImmediate();
  EXPECT_TRUE(m.meshFilter()->mesh()->empty()) << "an empty route";

  // A generator whose filter shows a shared mesh must not write into it.
  GameObject& other = GameObject::Create(engine_.context(), "Other");
  // The filter and its shared mesh are in place before the SplineMesh is added, so the generator
  // meets a filter that already shows something it does not own.
  other.addComponent<MeshFilter>().setMesh(Mesh::Builtin(engine_.resources(), "Box"));
  SplineMesh& m2 = other.addComponent<SplineMesh>();
  m2.setSpline(&MakeSpline(Points({{0, 0, 0}, {0, 0, 10}})));
  m2.AddChannel(segment_, 2);
  // Taken before the rebuild, because Builtin would show the altered mesh afterwards if the
  // generator had written into it.
  const size_t boxTriangles = Mesh::Builtin(engine_.resources(), "Box")->triangleCount();
  m2.RebuildImmediate();
  EXPECT_EQ(Mesh::Builtin(engine_.resources(), "Box")->triangleCount(), boxTriangles);
  EXPECT_EQ(m2.meshFilter()->mesh()->triangleCount(), 2 * segment_->triangleCount());
}

// Works out where each end vertex should land from the spline's own samples and compares that with
// the generated mesh, so position, scale, offset and the change to local space are checked
// together.
TEST_F(SplineMeshTest, VerticesAreBentAlongACurveInTheGeneratorsLocalSpace) {
  SplineComputer& arc = MakeSpline(QuarterCircle(30, 7));
  const int count = 2;
  SplineMesh& m = MakeGenerator(arc, count);
  // The generator is moved but not turned, so going from world to local space is just the
  // subtraction of (5, 0, 0) in the comparison below.
  m.gameObject().transform().setPosition({5, 0, 0});
  SplineMesh::Channel& channel = m.GetChannel(0);
  channel.scale = {0.5f, 2, 1};
  // Scale applies before offset. A vertex at x = 1, y = 0.5 lands 1 * 0.5 + 1 = 1.5 to the right
  // of the route and 0.5 * 2 + 3 = 4 above it.
  channel.offset = {1, 3, 0};
  m.RebuildImmediate();

  const Mesh& out = *m.meshFilter()->mesh();
  const std::vector<Vec3>& src = segment_->vertices();
  ASSERT_EQ(out.vertices().size(), src.size() * count);
  const double length = arc.CalculateLength();
  for (int copy = 0; copy < count; ++copy)
    for (size_t v = 0; v < src.size(); ++v) {
      const Vec3& p = src[v];
      // Checks only vertices on the two end faces. Exact comparison works because Segment()
      // produces 0 and 17 without rounding.
      if (p.z != 0 && p.z != 17) continue;
      // Each copy takes an equal share of the route. With two copies, the end of copy 0 and the
      // start of copy 1 both fall at length / 2, and the end of copy 1 falls at length.
      const double distance = (copy + p.z / 17.0) * length / count;
      const SplineSample s = arc.EvaluateAtDistance(distance);
      const Vec3 world = s.position + s.right * (p.x * 0.5f + 1) + s.up * (p.y * 2 + 3);
      const size_t index = static_cast<size_t>(copy) * src.size() + v;
      EXPECT_VEC3_NEAR(out.vertices()[index], world - Vec3(5, 0, 0));
      // Normals turn with the frame: a face pointing along the segment points along the curve.
      const Vec3& n = segment_->normals()[v];
      // Picks the two end faces. The sign of n.z is kept, so the face at the start must point
      // backwards along the curve.
      if (std::abs(n.z) > 0.99f) {
        EXPECT_VEC3_NEAR(out.normals()[index], s.forward * n.z);
      }
    }
}

// Never asks for a rebuild: the first frame builds the mesh, and a later frame must pick up the
// new points. The single copy is stretched over the whole route, so the far end of the mesh is the
// route's length, 17 and then 34.
TEST_F(SplineMeshTest, RebuildsWhenTheRouteChanges) {
  SplineComputer& route = MakeSpline(Points({{0, 0, 0}, {0, 0, 17}}));
  SplineMesh& m = MakeGenerator(route, 1);
  engine_.runFrame();
  const Mesh& mesh = *m.meshFilter()->mesh();
  EXPECT_EQ(mesh.triangleCount(), segment_->triangleCount());
  EXPECT_NEAR(mesh.boundsMax().z, 17, 1e-3);
  route.SetPoints(Points({{0, 0, 0}, {0, 0, 34}}));
  engine_.runFrame();
  // Fetches the mesh through the filter again, so the check does not depend on the rebuild having
  // kept the same Mesh object.
  EXPECT_NEAR(m.meshFilter()->mesh()->boundsMax().z, 34, 1e-3);
}

TEST_F(SplineMeshTest, WithoutAutoUpdateOnlyExplicitRebuildsChangeTheMesh) {
  SplineComputer& route = MakeSpline(Points({{0, 0, 0}, {0, 0, 17}}));
  SplineMesh& m = MakeGenerator(route, 1);
  m.setAutoUpdate(false);
  engine_.runFrame();  // the first build still happens
  ASSERT_NEAR(m.meshFilter()->mesh()->boundsMax().z, 17, 1e-3);
  route.SetPoints(Points({{0, 0, 0}, {0, 0, 34}}));
  engine_.runFrame();
  EXPECT_NEAR(m.meshFilter()->mesh()->boundsMax().z, 17, 1e-3) << "the spline alone moves nothing";
  // Rebuild() is given a frame to take effect, unlike RebuildImmediate(), whose result the other
  // tests read straight after the call.
  m.Rebuild();
  engine_.runFrame();
  EXPECT_NEAR(m.meshFilter()->mesh()->boundsMax().z, 34, 1e-3);
}

// Warms up the buffers with two rebuilds, then repeats the work of a drawing step under an
// allocation counter: new points, a length query and a rebuild. The point count and the copy count
// must stay the same, or buffers could have to grow.
TEST_F(SplineMeshTest, SteadySizeRebuildAllocatesNothing) {
  std::vector<SplinePoint> route;
  for (int i = 0; i < 200; ++i)
    route.emplace_back(Vec3(std::sin(i * 0.1f) * 10, 0, static_cast<float>(i) * 2));
  SplineComputer& spline = MakeSpline(route);
  SplineMesh& m = MakeGenerator(spline, 20);
  m.RebuildImmediate();
  m.RebuildImmediate();  // both buffers have grown to size

  route.back().position.x += 1;  // the stroke's tip moves, the size stays
  size_t allocations = 0;
  {
    // The block limits the counter's lifetime to the work being measured.
    engine::test::AllocationCounter counter;
    spline.SetPoints(route);
    const double length = spline.CalculateLength();
    m.RebuildImmediate();
    // Read before the assertion that follows, so that nothing the test framework allocates can
    // enter the count.
    allocations = counter.count();
    EXPECT_GT(length, 0);
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(m.meshFilter()->mesh()->triangleCount(), 20 * segment_->triangleCount());
}

TEST_F(SplineMeshTest, FixedLengthCopiesLieFromTheStartAndTheLastFewShareTheRemainder) {
  // A straight route 120 long along Z, 7 copies: five of 17 from the start, then the last
  // two share the 35 left, 17.5 each.
  static_assert(SplineMesh::kStretchedTail == 2);
  SplineComputer& route = MakeSpline(Points({{0, 0, 0}, {0, 0, 40}, {0, 0, 80}, {0, 0, 120}}));
  SplineMesh& m = MakeGenerator(route, 7);
  m.GetChannel(0).copyLength = 17;
  m.RebuildImmediate();
  const Mesh& out = *m.meshFilter()->mesh();
  const std::vector<Vec3>& src = segment_->vertices();
  ASSERT_EQ(out.vertices().size(), 7 * src.size());
  // Each end equals the next start, so neighbouring copies meet without a gap. Copy 5 begins at 5
  // * 17 = 85 and ends at 85 + 17.5 = 102.5.
  const float starts[] = {0, 17, 34, 51, 68, 85, 102.5f},
              ends[] = {17, 34, 51, 68, 85, 102.5f, 120};
  for (size_t copy = 0; copy < 7; ++copy)
    for (size_t v = 0; v < src.size(); ++v) {
      // The route runs straight along +Z from the origin and the generator has not been moved, so
      // a vertex's z is its distance along the route.
      const float z = out.vertices()[copy * src.size() + v].z;
      EXPECT_NEAR(z, src[v].z == 0 ? starts[copy] : ends[copy], 1e-3) << "copy " << copy;
    }
}

// Point i of a winding route drawn along +Z, 3 apart.
Vec3 SplineMeshWavePoint(int i) {
  // Point 0 is the origin, which the growing route below already contains, so its one-point steps
  // start from point 1.
  return {8.0f * std::sin(i * 0.25f), 0, 3.0f * static_cast<float>(i)};
}

// A route drawn step by step, the copies following its length as the drawer sets them:
// every rebuild remakes only the copies past the change and gives the mesh a rebuild from
// scratch gives.
TEST_F(SplineMeshTest, GrowingRoutesRemakeOnlyTheirEndAndMatchAFullRebuild) {
  using Step = void (*)(std::vector<SplinePoint>&, int);
  struct Case {
    const char* name;
    Step step;
    int steps;
    bool tailOnly;  // no step remakes more than the last copies
  };
  const Case cases[] = {
      {"one point a step",
       [](std::vector<SplinePoint>& r, int i) { r.emplace_back(SplineMeshWavePoint(i + 1)); }, 120,
       true},
      {"three points a step",
       [](std::vector<SplinePoint>& r, int i) {
         // Step i adds points 3i + 1 to 3i + 3, so step 2 adds 7, 8 and 9 and no point is repeated
         // or skipped.
         for (int k = 0; k < 3; ++k) r.emplace_back(SplineMeshWavePoint(3 * i + k + 1));
       },
       40, true},
      {"the tip follows the finger before the next point",
       [](std::vector<SplinePoint>& r, int i) {
         // Even steps add a point and odd steps shift that same point sideways: step 4 adds point
         // 3 and step 5 moves it by 1.5.
         if (i % 2 == 0)
           r.emplace_back(SplineMeshWavePoint(i / 2 + 1));
         else
           r.back().position.x += 1.5f;
       },
       200, true},
      {"undone every tenth step",
       [](std::vector<SplinePoint>& r, int i) {
         // At i = 9 the route has only 11 points and still grows; at i = 19 it has 21 and is cut
         // to 17. Indexing new points by the current size lets the route carry on from the cut.
         // Cutting shortens the route by more than its tip, hence tailOnly is false.
         if (i % 10 == 9 && r.size() > 12)
           r.resize(r.size() - 4);
         else
           r.emplace_back(SplineMeshWavePoint(static_cast<int>(r.size())));
       },
       200, false},
  };
  for (const Case& c : cases) {
    std::vector<SplinePoint> route = Points({{0, 0, -6}, {0, 0, 0}});
    SplineComputer& spline = MakeSpline(route);
    SplineMesh& m = MakeGenerator(spline, 0);
    m.GetChannel(0).copyLength = 17;
    m.RebuildImmediate();
    // Held across all steps: the loop checks that the generator goes on filling this very mesh,
    // without which the versions below could not be compared.
    const std::shared_ptr<Mesh> mesh = m.meshFilter()->mesh();
    for (int i = 0; i < c.steps; ++i) {
      c.step(route, i);
      spline.SetPoints(route);
      const int copiesBefore = m.GetChannel(0).count;
      // Whole copies that fit the length: a route 100 long gets trunc(5.88) = 5, of which three
      // are 17 long and the last two share the remaining 49.
      m.GetChannel(0).count = static_cast<int>(std::trunc(spline.CalculateLength() / 17));
      // Read just before the rebuild, so changedSince reports the first vertex and index touched
      // by this step alone.
      const uint64_t before = mesh->version();
      m.RebuildImmediate();
      ASSERT_EQ(m.meshFilter()->mesh(), mesh) << c.name;
      size_t firstVertex = 0, firstIndex = 0;
      ASSERT_TRUE(mesh->changedSince(before, firstVertex, firstIndex)) << c.name;
      // At most the stretched tail, and the copy that joins it when the count grows.
      const int keptAtLeast = copiesBefore - SplineMesh::kStretchedTail - 1;
      // With 10 copies before the step, 10 - 2 - 1 = 7 must be untouched, so the first changed
      // vertex may not lie before copy 7. Testing for a positive number also keeps a negative one
      // from turning into a huge size_t in the cast.
      if (c.tailOnly && keptAtLeast > 0) {
        EXPECT_GE(firstVertex, static_cast<size_t>(keptAtLeast) * segment_->vertices().size())
            << c.name << ", step " << i;
      }
    }
    // Makes sure the route grew long enough for the check on kept copies to have been exercised.
    EXPECT_GT(m.GetChannel(0).count, 10) << c.name;
    SplineComputer& freshSpline = MakeSpline(route);
    SplineMesh& fresh = MakeGenerator(freshSpline, m.GetChannel(0).count);
    fresh.GetChannel(0).copyLength = 17;
    fresh.RebuildImmediate();
    const MeshData& grown = mesh->data();
    const MeshData& full = fresh.meshFilter()->mesh()->data();
    // Exact equality, with no tolerance: copies kept from earlier steps must hold the same floats
    // that a single full build computes.
    EXPECT_TRUE(grown.positions == full.positions) << c.name;
    EXPECT_TRUE(grown.normals == full.normals) << c.name;
    EXPECT_TRUE(grown.colors == full.colors) << c.name;
    EXPECT_TRUE(grown.indices == full.indices) << c.name;
    EXPECT_EQ(mesh->boundsMin(), fresh.meshFilter()->mesh()->boundsMin()) << c.name;
    EXPECT_EQ(mesh->boundsMax(), fresh.meshFilter()->mesh()->boundsMax()) << c.name;
  }
}

// Whatever else changes, nothing stale is kept: the mesh is what a new generator builds.
TEST_F(SplineMeshTest, ChangesBesideTheRouteRebuildTheWholeMesh) {
  struct Case {
    const char* what;
    // Takes both objects because some changes concern the generator and others the spline; each
    // case uses the one it needs.
    void (*change)(SplineMesh& m, SplineComputer& spline);
  };
  const Case cases[] = {
      {"the channel's scale", [](SplineMesh& m, SplineComputer&) { m.GetChannel(0).scale.x = 2; }},
      {"the copy length", [](SplineMesh& m, SplineComputer&) { m.GetChannel(0).copyLength = 15; }},
      {"the generator moved",
       [](SplineMesh& m, SplineComputer&) {
         m.transform().setPosition({1, 2, 3});
       }},
      {"the mesh emptied by its owner",
       [](SplineMesh& m, SplineComputer&) { m.meshFilter()->mesh()->setData({}); }},
      {"the spline's sample rate",
       [](SplineMesh&, SplineComputer& spline) { spline.setSampleRate(4); }},
  };
  std::vector<SplinePoint> route;
  for (int i = 0; i < 40; ++i) route.emplace_back(Vec3(std::sin(i * 0.3f) * 6, 0, 3.0f * i));
  for (const Case& c : cases) {
    SplineComputer& spline = MakeSpline(route);
    SplineMesh& m = MakeGenerator(spline, 6);
    m.GetChannel(0).copyLength = 17;
    m.RebuildImmediate();
    // Made between two rebuilds of the same generator, when there are finished copies that it
    // could wrongly keep.
    c.change(m, spline);
    m.RebuildImmediate();
    SplineComputer& freshSpline = MakeSpline(route);
    // The new spline and generator must be given whatever a case may have altered: the sample rate
    // here, then the whole channel with its scale and copy length, then the position. For the
    // other cases these lines copy unchanged values.
    freshSpline.setSampleRate(spline.sampleRate());
    SplineMesh& fresh = MakeGenerator(freshSpline, 6);
    fresh.GetChannel(0) = m.GetChannel(0);
    fresh.transform().setPosition(m.transform().position());
    fresh.RebuildImmediate();
    EXPECT_TRUE(m.meshFilter()->mesh()->data().positions ==
                fresh.meshFilter()->mesh()->data().positions)
        << c.what;
    // Also rules out the two meshes agreeing merely because both are empty.
    EXPECT_EQ(m.meshFilter()->mesh()->triangleCount(), 6 * segment_->triangleCount()) << c.what;
  }
}

}  // namespace
}  // namespace engine::spline::test
