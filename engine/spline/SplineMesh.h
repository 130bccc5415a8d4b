#pragma once
// Builds a mesh by bending segment meshes along a spline, into a MeshFilter on its object
// (or the one named by "meshFilter"), giving the filter a mesh of the generator's own
// when it has none (or shows a shared one).
//
// Channel k repeats its mesh `count` times end to end over the whole spline: copy j covers
// [j / count, (j + 1) / count] of the length, the mesh's own Z extent (its bounds) stretched
// to that span. With a `copyLength` above 0 the copies keep that length instead, laid from
// the start, and the last kStretchedTail of them (all, when there are fewer) share what is
// left to the spline's end, each stretched by at most 1 / kStretchedTail of a copy length
// (with count = trunc(length / copyLength)), so the ties keep an even pitch up to the end
// of the line. A vertex
// (x, y, z) lands on the sample at its distance, moved by
// right * (x * scale.x * size + offset.x) + up * (y * scale.y * size + offset.y); normals
// turn with the sample's frame. Output is in the generator object's local space. count 0,
// a channel without a mesh, or a spline shorter than two points give nothing.
//
// Rebuilding edits the mesh in place (Mesh::editTail), so rebuilding a route of steady size
// allocates nothing. When the spline changed only towards its end (a route being drawn),
// copyLength copies that lie wholly before the change are kept as they are and only those
// from there on are made again: the cost follows the change, not the route's length, and
// the mesh is the one a rebuild from scratch gives. A change of the spline's version is
// picked up in LateUpdate; RebuildImmediate regenerates at once.
#include <memory>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/spline/SplineUser.h"

namespace engine::spline {

class SplineMesh : public SplineUser {
 public:
  struct Channel {
    std::shared_ptr<Mesh> mesh;
    int count = 1;
    Vec3 scale{1, 1, 1};   // x and y used; z follows the span
    Vec3 offset{0, 0, 0};  // x right, y up
    double copyLength = 0;  // above 0: the length of every copy but the last few
    static void Reflect(content::Fields<Channel>& f);
  };
  // How many copies at the end of a copyLength channel share the remainder.
  static constexpr int kStretchedTail = 2;

  int channelCount() const { return static_cast<int>(channels_.size()); }
  // Throws std::out_of_range for an index outside [0, channelCount()).
  Channel& GetChannel(int index) { return channels_.at(static_cast<size_t>(index)); }
  Channel& AddChannel(std::shared_ptr<Mesh> mesh, int count = 1);

  void RebuildImmediate();
  void Rebuild() { dirty_ = true; }
  // On (the default), the mesh follows every change of its spline by itself in LateUpdate.
  // Off, it changes only through Rebuild() or RebuildImmediate(): for an owner that rebuilds
  // explicitly after adjusting the channels (a rail whose copy count follows the route's
  // length), which would otherwise pay for a second rebuild with stale counts.
  bool autoUpdate() const { return autoUpdate_; }
  void setAutoUpdate(bool on) { autoUpdate_ = on; }

  // The target filter: the assigned one, else one on this object (added when missing at
  // the first rebuild).
  MeshFilter* meshFilter() const;
  void setMeshFilter(MeshFilter* filter) { meshFilter_ = filter; }

  static void Reflect(content::Fields<SplineMesh>& f);

 protected:
  void LateUpdate() override;
  void onSplineChanged() override {
    if (autoUpdate_) dirty_ = true;
  }

 private:
  // Segment meshes have few distinct Z values (a rail's ends, the sleepers' faces), so each
  // copy evaluates the spline once per distinct Z rather than once per vertex.
  struct ZTable {
    std::weak_ptr<const Mesh> mesh;  // weak: a new mesh at a freed one's address is not it
    uint64_t meshVersion = 0;
    std::vector<float> values;      // distinct Z values, ascending
    std::vector<uint32_t> indexOf;  // per vertex, its Z value's index
  };
  // What the mesh holds of a channel since the last rebuild.
  struct Built {
    std::weak_ptr<const Mesh> mesh;
    uint64_t meshVersion = 0;
    double copyLength = 0;
    Vec3 scale{0, 0, 0};
    Vec3 offset{0, 0, 0};
    size_t firstVertex = 0;  // where its copies start in the output
    size_t firstIndex = 0;
    int copies = 0;  // copies written
    size_t verticesPerCopy = 0;
    size_t indicesPerCopy = 0;
    bool sameAs(const Channel& c) const;
  };
  // Copies the channel gives for a spline of two or more points.
  static int CopiesOf(const Channel& c);
  // How many of the channel's first copies the last build left as they are now, the
  // spline being unchanged up to `unchanged` and the copies now `copies`.
  static int KeptCopies(const Channel& c, const Built& built, int copies, double unchanged);
  void refreshZTable(const Channel& c, ZTable& table);
  void appendChannel(const Channel& channel, int firstCopy, const ZTable& table,
                     const SplineComputer& spline, double length, const Mat4& worldToLocal,
                     const glm::mat3& normalToLocal, MeshData& out);

  std::vector<ZTable> zTables_;        // parallel to channels_
  std::vector<SplineSample> samples_;  // per distinct Z, reused
  std::vector<Built> built_;           // parallel to channels_

  std::vector<Channel> channels_;
  Handle<MeshFilter> meshFilter_;
  std::shared_ptr<Mesh> ownMesh_;
  bool dirty_ = true;
  bool autoUpdate_ = true;
  const SplineComputer* builtFrom_ = nullptr;
  uint64_t builtVersion_ = 0;
  // The own mesh's version after the last rebuild (a change by anyone else means nothing
  // of it can be kept) and the placement it was built for.
  uint64_t producedVersion_ = 0;
  Mat4 builtWorldToLocal_{1.0f};
};

}  // namespace engine::spline
