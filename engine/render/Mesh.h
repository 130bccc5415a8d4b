#pragma once
// Triangle meshes: the CPU-side data stays with the mesh (code that bends a rail segment
// along a route reads it and builds new meshes from it), and the renderer keeps its own GPU
// copy, uploaded again whenever the data changes (each change bumps `version()`). A mesh
// that changes only towards its end (a growing rail, particles over a fixed index list)
// is edited in place with editTail: only that end is checked and bounded, and the renderer
// asks changedSince() which part it must upload again.
//
// Conventions: Y up; triangles are clockwise when seen from their front side, so a face's
// normal is cross(b - a, c - a). Built-in meshes have flat normals (every triangle its own
// vertices) for the low-poly look; their sizes follow the usual editor primitives: Box 1 on
// each side (RoundedBox too, with bevelled edges), Sphere 1 across, Cylinder and Capsule 1
// across and 2 high, Plane 10 x 10 and Quad 1 x 1, Disc 1 across and Ring 1 across (a flat
// band 0.1 wide and 0.05 thick), all centred on the origin. Planes, discs and rings face up
// (+Y), the quad faces -Z.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ReadContext.h"
#include "engine/core/Math.h"

namespace engine {

class Resources;

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;      // empty, or one per position
  std::vector<Color> colors;      // empty (white), or one per position
  std::vector<uint32_t> indices;  // three per triangle
};

// What is wrong with `data` ("index 7 is 12, past the 10 positions"), or empty when nothing.
std::string ValidateMeshData(const MeshData& data);
// Per-vertex normals averaged from the triangles around each vertex (weighted by area);
// vertices that no two triangles share come out flat.
void RecalculateNormals(MeshData& data);
// Gives every triangle its own three vertices and its face normal: the faceted look.
void MakeFlat(MeshData& data);

class Mesh final : public Asset {
 public:
  Mesh() = default;
  // Throws std::invalid_argument for invalid data. Missing normals are recalculated.
  explicit Mesh(MeshData data);
  ~Mesh() override;

  // A built-in mesh by name ("Box", "RoundedBox", "Plane", "Quad", "Cylinder", "Capsule",
  // "Sphere", "Disc", "Ring"), shared within one engine's resources while anyone holds it;
  // nullptr for another name.
  static std::shared_ptr<Mesh> Builtin(Resources& resources, std::string_view name);
  static const std::vector<std::string>& BuiltinNames();

  const MeshData& data() const { return data_; }
  const std::vector<Vec3>& vertices() const { return data_.positions; }
  const std::vector<Vec3>& normals() const { return data_.normals; }
  const std::vector<uint32_t>& indices() const { return data_.indices; }
  size_t triangleCount() const { return data_.indices.size() / 3; }
  bool empty() const { return data_.indices.empty(); }

  // Replaces the geometry; missing normals are recalculated. Invalid data throws
  // std::invalid_argument and leaves the mesh as it was.
  void setData(MeshData data);
  // Like setData, but exchanges buffers instead of copying them: afterwards `data` holds
  // the previous geometry, whose buffers a rebuilder reuses next time, so rebuilding every
  // frame allocates nothing. Invalid data throws and swaps nothing.
  void swapData(MeshData& data);

  // Changes the geometry in place: `edit(data)` may rewrite, append or drop anything from
  // vertex `firstVertex` and index `firstIndex` on, and leaves everything before them as it
  // was (dropping vertices is allowed; indices before `firstIndex` are then checked again).
  // Only the edited part is checked and bounded, so the cost follows the edit rather than
  // the mesh. Normals must come with the vertices (none at all are recalculated, as by
  // setData). Invalid data throws std::invalid_argument and leaves the mesh empty: the
  // previous geometry is gone by then.
  template <class Edit>
  void editTail(size_t firstVertex, size_t firstIndex, Edit&& edit) {
    const size_t vertexCountBefore = data_.positions.size();
    edit(data_);
    commitTail(firstVertex, firstIndex, vertexCountBefore);
  }

  // Bumped by every change; the renderer re-uploads when it differs from its copy's.
  uint64_t version() const { return version_; }
  // Whether every change after `version` is known, and from which vertex and index on the
  // data may differ from what it was then (the sizes when nothing changed). False when a
  // copy that old must be replaced whole.
  bool changedSince(uint64_t version, size_t& firstVertex, size_t& firstIndex) const;
  const Vec3& boundsMin() const { return boundsMin_; }
  const Vec3& boundsMax() const { return boundsMax_; }

 private:
  // Vertices are bounded in blocks of this many, so a tail edit re-bounds its blocks only.
  static constexpr size_t kBoundsBlock = 512;
  struct Change {
    uint64_t version = 0;  // the version the change made
    size_t firstVertex = 0;
    size_t firstIndex = 0;
  };

  void commit();
  void commitTail(size_t firstVertex, size_t firstIndex, size_t vertexCountBefore);
  // Re-bounds the blocks from the one holding `firstVertex` and the whole from the blocks.
  void updateBounds(size_t firstVertex);
  void record(size_t firstVertex, size_t firstIndex);

  MeshData data_;
  uint64_t version_ = 1;
  Vec3 boundsMin_{0, 0, 0};
  Vec3 boundsMax_{0, 0, 0};
  std::vector<Vec3> blockMin_, blockMax_;
  // The latest changes, by version modulo the size: enough for a renderer that draws every
  // frame to follow a mesh edited a few times a frame.
  std::array<Change, 8> changes_{};
};

namespace meshes {
MeshData Box();
// The unit box with its edges and corners cut `bevel` deep: reads as a soft toy block.
MeshData RoundedBox(float bevel = 0.1f);
MeshData Plane();
MeshData Quad();
MeshData Cylinder(int segments = 12);
MeshData Capsule(int segments = 12, int ringsPerCap = 4);
MeshData Sphere(int segments = 12, int rings = 8);
MeshData Disc(int segments = 24);
MeshData Ring(int segments = 32, float innerRadius = 0.4f, float thickness = 0.05f);
}  // namespace meshes

// Registers Mesh as an asset type: <content>/meshes/<Name>.json holds
//   {"type": "Mesh", "positions": [[x, y, z], ...], "indices": [0, 1, 2, ...],
//    "normals": [[x, y, z], ...] (optional), "colors": ["#RRGGBB", ...] (optional)}
// Without normals every triangle gets its own face normal (flat shading).
void RegisterMeshAssetType();

}  // namespace engine

namespace engine::content {
// Reads a mesh field: a built-in mesh name ("Box") or the name of a Mesh asset.
std::shared_ptr<Mesh> ReadMesh(const Json& value, ReadContext& ctx);
}  // namespace engine::content
