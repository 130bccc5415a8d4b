// Mesh data: built-in shapes keep the winding convention, invalid data is refused with the
// field named, and replacing data bumps the version the renderer watches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Resources.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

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
  ASSERT_EQ(std::size(cases), Mesh::BuiltinNames().size());
  Resources resources;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<Mesh> mesh = Mesh::Builtin(resources, c.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, Mesh::Builtin(resources, c.name)) << "shared while held";
    const MeshData& d = mesh->data();
    EXPECT_EQ(ValidateMeshData(d), "");
    EXPECT_GT(mesh->triangleCount(), 0u);
    for (size_t t = 0; t < d.indices.size(); t += 3) {
      const Vec3 &a = d.positions[d.indices[t]], &b = d.positions[d.indices[t + 1]],
                 &cc = d.positions[d.indices[t + 2]];
      const Vec3 face = glm::normalize(glm::cross(b - a, cc - a));
      for (int k = 0; k < 3; ++k)
        ASSERT_GT(glm::dot(d.normals[d.indices[t + static_cast<size_t>(k)]], face), 0.9999f)
            << "triangle " << t / 3 << ": its normal is cross(b - a, c - a)";
      if (c.closed) {
        ASSERT_GT(glm::dot(face, (a + b + cc) / 3.0f), 0)
            << "triangle " << t / 3 << " faces inwards";
      }
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(mesh->boundsMin()[axis], c.min[axis], 1e-4f);
      EXPECT_NEAR(mesh->boundsMax()[axis], c.max[axis], 1e-4f);
    }
  }
  EXPECT_EQ(Mesh::Builtin(resources, "Teapot"), nullptr);
}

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
    const uint64_t version = mesh.version();
    EXPECT_THROW(mesh.setData(c.data), std::invalid_argument);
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
  const Vec3* planeBuffer = plane.positions.data();
  mesh.swapData(plane);
  EXPECT_GT(mesh.version(), v0);
  EXPECT_EQ(mesh.vertices().data(), planeBuffer) << "swapped, not copied";
  EXPECT_EQ(plane.positions.size(), meshes::Box().positions.size())
      << "the old geometry comes back";
  EXPECT_NEAR(mesh.boundsMax().x, 5, 1e-5f);

  // Missing normals are recalculated: shared vertices get the average of their faces.
  mesh.setData({{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}}, {}, {}, {0, 1, 2, 0, 2, 3}});
  EXPECT_NEAR(mesh.normals()[1].y, 1, 1e-5f);
  EXPECT_NEAR(mesh.normals()[3].z, -1, 1e-5f);
  EXPECT_NEAR(glm::length(mesh.normals()[0]), 1, 1e-5f);
  EXPECT_GT(mesh.normals()[0].y, 0.1f);
  EXPECT_LT(mesh.normals()[0].z, -0.1f);
}

}  // namespace
}  // namespace engine
