// Mesh data: built-in shapes keep the winding convention, invalid data is refused with the
// field named, and replacing data bumps the version the renderer watches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/content/Resources.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Each corner's stored normal must match its own triangle's cross product, so faces that point
// different ways cannot share a vertex.
TEST(Mesh, BuiltinMeshesAreFlatWoundClockwiseAndSizedAsDocumented) {
  struct Case {
    const char* name;
    bool closed;  // a solid around the origin: every face looks away from it
    Vec3 min, max;
  } cases[] = {
      {"Box", true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"RoundedBox", true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Sphere", true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Cylinder", true, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Capsule", true, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Plane", false, {-5, 0, -5}, {5, 0, 5}},
      {"Quad", false, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
      {"Disc", false, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
      {"Ring", false, {-0.5f, -0.025f, -0.5f}, {0.5f, 0.025f, 0.5f}},
  };
  // A built-in added without a row here stops the test, so the table has to grow together with
  // BuiltinNames().
  ASSERT_EQ(std::size(cases), Mesh::BuiltinNames().size());
  Resources resources;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<Mesh> mesh = Mesh::Builtin(resources, c.name);
    ASSERT_NE(mesh, nullptr);
    // The first pointer is still held here, so a second lookup has to return the same mesh and not
    // build another.
    EXPECT_EQ(mesh, Mesh::Builtin(resources, c.name)) << "shared while held";
    const MeshData& d = mesh->data();
    EXPECT_EQ(ValidateMeshData(d), "");
    EXPECT_GT(mesh->triangleCount(), 0u);
    for (size_t t = 0; t < d.indices.size(); t += 3) {
      const Vec3 &a = d.positions[d.indices[t]], &b = d.positions[d.indices[t + 1]],
                 &cc = d.positions[d.indices[t + 2]];
      const Vec3 face = glm::normalize(glm::cross(b - a, cc - a));
      // A dot product of unit vectors above 0.9999 allows about 0.8 degrees between the stored
      // normal and the face.
      for (int k = 0; k < 3; ++k)
        ASSERT_GT(glm::dot(d.normals[d.indices[t + static_cast<size_t>(k)]], face), 0.9999f)
            << "triangle " << t / 3 << ": its normal is cross(b - a, c - a)";
      // On a solid around the origin the direction to a triangle's centre points outwards, so an
      // outward face gives a positive dot product. Open shapes are left out: the Plane passes
      // through the origin, where the product is 0 and the strict check would fail.
      if (c.closed) {
        ASSERT_GT(glm::dot(face, (a + b + cc) / 3.0f), 0)
            << "triangle " << t / 3 << " faces inwards";
      }
    }
    // The bounds have to reach the documented size on every axis, so round shapes need vertices at
    // their extremes too, such as 0.5 along x, y and z for the Sphere.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(mesh->boundsMin()[axis], c.min[axis], 1e-4f);
      EXPECT_NEAR(mesh->boundsMax()[axis], c.max[axis], 1e-4f);
    }
  }
  // An unknown name gives a null pointer, not an exception.
  EXPECT_EQ(Mesh::Builtin(resources, "Teapot"), nullptr);
}

// The three positions form one valid triangle, and each case spoils one thing about it. Empty
// normals and colours are accepted; when given, there must be one for each position.
TEST(Mesh, InvalidDataIsRefusedNamingTheFieldAndTheOldDataStays) {
  const MeshData triangle{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {}, {}, {0, 1, 2}};
  struct Case {
    const char* name;
    MeshData data;
    const char* message;
  } cases[] = {
      {"index past the end",
       {triangle.positions, {}, {}, {0, 1, 3}},
       "indices[2]: 3 is past the 3 positions"},
      {"partial triangle",
       {triangle.positions, {}, {}, {0, 1}},
       "indices: 2 indices is not whole triangles"},
      {"normals count",
       {triangle.positions, {{0, 0, 1}}, {}, {0, 1, 2}},
       "normals: 1 normals for 3 positions"},
      {"colours count",
       {triangle.positions, {}, {Color{}}, {0, 1, 2}},
       "colors: 1 colours for 3 positions"},
      {"not finite",
       {{{0, 0, 0}, {0, NAN, 0}, {1, 0, 0}}, {}, {}, {0, 1, 2}},
       "positions[1]: not a finite point"},
  };
  Mesh mesh(triangle);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidateMeshData(c.data), c.message);
    // The version is read before both refusals, so neither may bump it, or the renderer would see
    // a change that never happened.
    const uint64_t version = mesh.version();
    EXPECT_THROW(mesh.setData(c.data), std::invalid_argument);
    // swapData exchanges buffers with its argument and needs one it can modify, so it gets a copy
    // of the const case.
    MeshData copy = c.data;
    EXPECT_THROW(mesh.swapData(copy), std::invalid_argument);
    EXPECT_EQ(mesh.version(), version);
    EXPECT_EQ(mesh.vertices(), triangle.positions);
  }
}

TEST(Mesh, ReplacingDataBumpsTheVersionAndSwapHandsBackTheOldBuffers) {
  Mesh mesh(meshes::Box());
  const uint64_t v0 = mesh.version();
  MeshData plane = meshes::Plane();
  // The address of the plane's buffer is noted before the swap. Finding it inside the mesh
  // afterwards shows that the buffers changed hands without a copy.
  const Vec3* planeBuffer = plane.positions.data();
  mesh.swapData(plane);
  EXPECT_GT(mesh.version(), v0);
  EXPECT_EQ(mesh.vertices().data(), planeBuffer) << "swapped, not copied";
  EXPECT_EQ(plane.positions.size(), meshes::Box().positions.size())
      << "the old geometry comes back";
  // The Plane reaches x = 5 where the Box reached 0.5, so the bounds were worked out again for the
  // new data.
  EXPECT_NEAR(mesh.boundsMax().x, 5, 1e-5f);

  // Missing normals are recalculated: shared vertices get the average of their faces.
  mesh.setData({{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}}, {}, {}, {0, 1, 2, 0, 2, 3}});
  // Triangle 0, 1, 2 faces +Y and triangle 0, 2, 3 faces -Z. Vertex 1 belongs only to the first
  // and vertex 3 only to the second, so they keep those normals exactly. Vertex 0 is in both, so
  // its unit normal has to lean towards +Y and -Z at once.
  EXPECT_NEAR(mesh.normals()[1].y, 1, 1e-5f);
  EXPECT_NEAR(mesh.normals()[3].z, -1, 1e-5f);
  EXPECT_NEAR(glm::length(mesh.normals()[0]), 1, 1e-5f);
  EXPECT_GT(mesh.normals()[0].y, 0.1f);
  EXPECT_LT(mesh.normals()[0].z, -0.1f);
}

// A strip of `quads` unit quads along +Z: 4 vertices and 6 indices each.
MeshData TailStrip(int quads, float x = 0) {
  MeshData d;
  for (int q = 0; q < quads; ++q) {
    // Taken before the quad's vertices are added, so its indices start at its own first vertex:
    // quad 2 has base 8.
    const auto base = static_cast<uint32_t>(d.positions.size());
    const float z = static_cast<float>(q);
    for (const Vec3& p :
         {Vec3(x, 0, z), Vec3(x + 1, 0, z), Vec3(x + 1, 0, z + 1), Vec3(x, 0, z + 1)}) {
      d.positions.push_back(p);
      d.normals.push_back({0, 1, 0});
    }
    // This order makes both triangles face +Y, matching the stored normals. For 0, 2, 1 the edges
    // are (1, 0, 1) and (1, 0, 0), and their cross product is (0, 1, 0).
    for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) d.indices.push_back(base + i);
  }
  return d;
}

TEST(Mesh, TailEditsKeepTheHeadAndTellWhatChangedSinceAVersion) {
  // A mesh larger than one bounds block, so that the head's blocks are kept, not redone.
  Mesh mesh(TailStrip(300));
  const uint64_t v0 = mesh.version();
  size_t firstVertex = 0, firstIndex = 0;
  // Asking about the current version succeeds and gives the end of both arrays, so a caller that
  // uploads from there on uploads nothing: 300 quads make 1200 vertices and 1800 indices.
  ASSERT_TRUE(mesh.changedSince(v0, firstVertex, firstIndex));
  EXPECT_EQ(firstVertex, 1200u) << "nothing changed: the sizes";
  EXPECT_EQ(firstIndex, 1800u);

  struct Edit {
    const char* what;
    int keepQuads;     // the quads kept in front
    int quads;         // the quads the mesh has afterwards
    float x;           // where the rewritten quads lie
    float boundsMaxX;  // afterwards
    float boundsMaxZ;
  };
  // The edits run in order on one mesh, each starting from the result of the one before. The
  // append keeps the quad that moved to x = 5, so the maximum stays 6; cutting back to 250 quads
  // drops it, and the bounds have to shrink to 1.
  const Edit edits[] = {
      {"the last quad moves out", 299, 300, 5, 6, 300},
      {"ten quads are appended", 300, 310, 5, 6, 310},
      {"the tail is cut back", 250, 260, 0, 1, 260},
      {"all of it is rewritten", 0, 40, 2, 3, 40},
  };
  uint64_t before = mesh.version();
  for (const Edit& e : edits) {
    // The whole strip is built at the new x, but only the quads after the kept ones are copied
    // from it, so the head keeps its old place.
    const MeshData tail = TailStrip(e.quads, e.x);
    const size_t keptVertices = static_cast<size_t>(e.keepQuads) * 4;
    const size_t keptIndices = static_cast<size_t>(e.keepQuads) * 6;
    mesh.editTail(keptVertices, keptIndices, [&](MeshData& d) {
      // The old tail is cut off before the new one is inserted, otherwise it would stay between
      // the head and the new quads. Whatever lies below the kept counts must not be touched, as
      // editTail was told that it stays.
      d.positions.resize(keptVertices);
      d.normals.resize(keptVertices);
      d.indices.resize(keptIndices);
      d.positions.insert(d.positions.end(), tail.positions.begin() + keptVertices,
                         tail.positions.end());
      d.normals.insert(d.normals.end(), tail.normals.begin() + keptVertices, tail.normals.end());
      d.indices.insert(d.indices.end(), tail.indices.begin() + keptIndices, tail.indices.end());
    });
    // One editTail is one version step, however many arrays the callback changes.
    EXPECT_EQ(mesh.version(), before + 1) << e.what;
    EXPECT_EQ(mesh.vertices().size(), static_cast<size_t>(e.quads) * 4) << e.what;
    EXPECT_FLOAT_EQ(mesh.boundsMax().x, e.boundsMaxX) << e.what;
    EXPECT_FLOAT_EQ(mesh.boundsMax().z, e.boundsMaxZ) << e.what;
    // Kept quads start at x = 0 and hold the minimum there; with none kept it moves to the
    // rewritten quads.
    EXPECT_FLOAT_EQ(mesh.boundsMin().x, e.keepQuads > 0 ? 0 : e.x) << e.what;
    ASSERT_TRUE(mesh.changedSince(before, firstVertex, firstIndex)) << e.what;
    EXPECT_EQ(firstVertex, std::min(keptVertices, mesh.vertices().size())) << e.what;
    EXPECT_EQ(firstIndex, std::min(keptIndices, mesh.indices().size())) << e.what;
    before = mesh.version();
  }

  // Since the start: the lowest of every change. A whole replacement starts at 0.
  ASSERT_TRUE(mesh.changedSince(v0, firstVertex, firstIndex));
  EXPECT_EQ(firstVertex, 0u);
  mesh.setData(TailStrip(3));
  const uint64_t afterSet = mesh.version();
  // Edits that change nothing still count as versions. Four changes back could be told above,
  // twenty cannot, and the caller then has to treat the whole mesh as changed.
  for (int i = 0; i < 20; ++i) mesh.editTail(12, 18, [](MeshData&) {});
  EXPECT_FALSE(mesh.changedSince(afterSet, firstVertex, firstIndex))
      << "too many changes ago to tell";
  EXPECT_FALSE(Mesh().changedSince(0, firstVertex, firstIndex)) << "before a mesh's first data";
}

// Unlike setData and swapData, which keep the old geometry when they refuse, a refused tail edit
// leaves the mesh empty.
TEST(Mesh, ABadTailIsRefusedNamingTheFieldAndEmptiesTheMesh) {
  struct Case {
    const char* field;
    void (*spoil)(MeshData&);
  };
  const Case cases[] = {
      {"positions[1199]", [](MeshData& d) { d.positions.back().x = std::nanf(""); }},
      {"indices[1799]", [](MeshData& d) { d.indices.back() = 5000; }},
      {"normals", [](MeshData& d) { d.normals.pop_back(); }},
      {"indices: 1799", [](MeshData& d) { d.indices.pop_back(); }},
      // Vertices dropped under indices kept in front of the edit: those are checked too.
      {"indices[0]",
       [](MeshData& d) {
         d.positions.resize(4);
         d.normals.resize(4);
         // With 4 vertices left, the first quad's indices still fit and indices[6] would be the
         // first bad one. Setting the very first index to 100 puts the error well in front of the
         // edit's start at 1794.
         d.indices[0] = 100;
       }},
  };
  for (const Case& c : cases) {
    // A new mesh for each case, because a refusal empties it.
    Mesh mesh(TailStrip(300));
    try {
      // Keeping 1196 vertices and 1794 indices leaves the last of the 300 quads as the tail, so
      // the last elements are positions[1199] and indices[1799].
      mesh.editTail(1196, 1794, c.spoil);
      ADD_FAILURE() << c.field << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
    EXPECT_TRUE(mesh.empty()) << c.field;
    EXPECT_TRUE(mesh.vertices().empty()) << c.field;
  }
}

}  // namespace
}  // namespace engine
