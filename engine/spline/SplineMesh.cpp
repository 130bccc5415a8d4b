/*
 * Repeats source meshes along a spline and writes them into one generated mesh shown by a
 * MeshFilter. LateUpdate() decides whether a build is due; RebuildImmediate() compares the
 * channels in order with the records of the last build, finds the first copy that changed, cuts
 * the vertex and index arrays there and appends the rest. For a channel being built,
 * refreshZTable() lists the depths at which to sample the curve and appendChannel() bends the
 * copies. The records in built_ hold only while the spline, the mesh version and the world matrix
 * match that build; otherwise everything is made again.
 */
#include "engine/spline/SplineMesh.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ContentFields.h"

namespace engine::spline {

SplineMesh::Channel& SplineMesh::AddChannel(std::shared_ptr<Mesh> mesh, int count) {
  Channel& c = channels_.emplace_back();
  c.mesh = std::move(mesh);
  c.count = count;
  dirty_ = true;
  return c;
}

MeshFilter* SplineMesh::meshFilter() const {
  if (MeshFilter* f = meshFilter_.get()) return f;
  return gameObject().getComponent<MeshFilter>();
}

// With autoUpdate_ off only dirty_ triggers a build. Losing the spline also counts as a change,
// which empties the mesh once, as builtFrom_ is null afterwards.
void SplineMesh::LateUpdate() {
  const SplineComputer* s = spline();
  if (dirty_ || (autoUpdate_ && (s != builtFrom_ || (s && s->version() != builtVersion_))))
    RebuildImmediate();
}

// The recorded mesh is held weakly, so a freed one locks to null. The test of c.mesh keeps that
// null from matching a channel without a mesh.
bool SplineMesh::Built::sameAs(const Channel& c) const {
  // The count is not compared: KeptCopies looks at what a change of it moves.
  return mesh.lock() == c.mesh && c.mesh && meshVersion == c.mesh->version() &&
         copyLength == c.copyLength && scale == c.scale && offset == c.offset;
}

// A result above 0 guarantees a mesh with content, which lets the build read c.mesh without
// testing it again.
int SplineMesh::CopiesOf(const Channel& c) {
  return c.mesh && c.count > 0 && !c.mesh->empty() ? c.count : 0;
}

int SplineMesh::KeptCopies(const Channel& c, const Built& built, int copies, double unchanged) {
  if (!built.sameAs(c)) return 0;
  if (std::isinf(unchanged) && copies == built.copies) return copies;
  // Stretched copies all move with the length; so do the tail copyLength ones.
  if (c.copyLength <= 0) return 0;
  // The smaller count decides: a copy that was in the tail of either build was placed by sharing
  // the remainder, so it cannot be carried over.
  const int fixed = std::max(0, std::min(copies, built.copies) - kStretchedTail);
  // A copy stays only if its far end lies below the unchanged length. With copyLength 2 and
  // unchanged 7, ends 2, 4 and 6 pass and 8 does not, so at most 3 copies are kept.
  int kept = 0;
  while (kept < fixed && (kept + 1.0) * c.copyLength < unchanged) ++kept;
  return kept;
}

void SplineMesh::RebuildImmediate() {
  dirty_ = false;
  const SplineComputer* s = spline();
  const uint64_t splineVersion = s ? s->version() : 0;

  MeshFilter* filter = meshFilter();
  if (!filter) {
    filter = &gameObject().addComponent<MeshFilter>();
    meshFilter_ = filter;
  }
  // Rebuild only a mesh of our own: the filter may show a shared one (a built-in box).
  if (!filter->mesh() || filter->mesh() != ownMesh_) {
    ownMesh_ = std::make_shared<Mesh>();
    filter->setMesh(ownMesh_);
  }
  Mesh& mesh = *ownMesh_;

  const bool drawable = s && s->pointCount() >= 2;
  const Mat4 worldToLocal = transform().worldToLocalMatrix();
  // Copies of the last build hold only in the mesh as that build left it, for the same
  // spline in the same place.
  const bool intact = drawable && s == builtFrom_ && mesh.version() == producedVersion_ &&
                      worldToLocal == builtWorldToLocal_ && built_.size() == channels_.size();
  // Must be asked before builtVersion_ is overwritten below, since it measures the change from the
  // last build to now.
  const double unchanged = intact ? s->UnchangedLengthSince(builtVersion_) : 0.0;
  builtFrom_ = s;
  builtVersion_ = splineVersion;
  builtWorldToLocal_ = worldToLocal;
  if (!intact) built_.assign(channels_.size(), Built{});

  // The first channel whose copies differ from the build before, and how many of its
  // first copies stay; the channels before it stay whole.
  size_t first = intact ? channels_.size() : 0;
  int keep = 0;
  for (size_t i = 0; intact && i < channels_.size(); ++i) {
    const int copies = CopiesOf(channels_[i]);
    const int kept = KeptCopies(channels_[i], built_[i], copies, unchanged);
    // The second test covers copies that only have to go: a count lowered from 10 to 0 keeps 0 of
    // 0, yet 10 old copies must be cut.
    if (kept < copies || kept < built_[i].copies) {
      first = i;
      keep = kept;
      break;
    }
  }
  size_t firstVertex = intact ? mesh.data().positions.size() : 0;
  size_t firstIndex = intact ? mesh.data().indices.size() : 0;
  if (intact && first < channels_.size()) {
    const Built& b = built_[first];
    // Copies of a channel are equally large, so the cut is a multiplication: a channel starting at
    // vertex 100 with 24 per copy and 3 kept is cut at 172.
    firstVertex = b.firstVertex + static_cast<size_t>(keep) * b.verticesPerCopy;
    firstIndex = b.firstIndex + static_cast<size_t>(keep) * b.indicesPerCopy;
  }

  mesh.editTail(firstVertex, firstIndex, [&](MeshData& out) {
    out.positions.resize(firstVertex);
    out.normals.resize(firstVertex);
    out.colors.resize(firstVertex);
    out.indices.resize(firstIndex);
    if (first >= channels_.size()) return;
    const double length = drawable ? s->CalculateLength() : 0.0;
    // The inverse transpose keeps normals perpendicular to their surface when the object is scaled
    // unevenly.
    const glm::mat3 normalToLocal = glm::transpose(glm::inverse(glm::mat3(worldToLocal)));
    zTables_.resize(channels_.size());
    for (size_t i = first; i < channels_.size(); ++i) {
      const Channel& c = channels_[i];
      Built& b = built_[i];
      // Channels after the first changed one start from copy 0, because their old data was cut off
      // along with its tail.
      const int firstCopy = i == first ? keep : 0;
      const int copies = drawable ? CopiesOf(c) : 0;
      b.mesh = c.mesh;
      b.meshVersion = c.mesh ? c.mesh->version() : 0;
      b.copyLength = c.copyLength;
      b.scale = c.scale;
      b.offset = c.offset;
      b.verticesPerCopy = copies > 0 ? c.mesh->data().positions.size() : 0;
      b.indicesPerCopy = copies > 0 ? c.mesh->data().indices.size() : 0;
      // Kept copies already lie in the output, so the start is found by stepping back over them:
      // 172 - 3 * 24 = 100.
      b.firstVertex = out.positions.size() - static_cast<size_t>(firstCopy) * b.verticesPerCopy;
      b.firstIndex = out.indices.size() - static_cast<size_t>(firstCopy) * b.indicesPerCopy;
      b.copies = copies;
      if (copies == 0) continue;
      refreshZTable(c, zTables_[i]);
      appendChannel(c, firstCopy, zTables_[i], *s, length, worldToLocal, normalToLocal, out);
    }
  });
  // Read after the edit, so that a change made to the mesh by other code shows as a different
  // version and forces a full build.
  producedVersion_ = mesh.version();
}

// Vertices at the same depth share one curve sample. Depths 1, 0, 1, 0 give values 0, 1 and
// indexOf 1, 0, 1, 0, so two samples serve four vertices. The table is reused while the mesh and
// its version stay the same.
void SplineMesh::refreshZTable(const Channel& c, ZTable& table) {
  const MeshData& src = c.mesh->data();
  if (table.mesh.lock() == c.mesh && table.meshVersion == c.mesh->version() &&
      table.indexOf.size() == src.positions.size())
    return;
  table.mesh = c.mesh;
  table.meshVersion = c.mesh->version();
  table.values.clear();
  for (const Vec3& p : src.positions) table.values.push_back(p.z);
  std::sort(table.values.begin(), table.values.end());
  table.values.erase(std::unique(table.values.begin(), table.values.end()), table.values.end());
  table.indexOf.clear();
  for (const Vec3& p : src.positions)
    table.indexOf.push_back(static_cast<uint32_t>(
        std::lower_bound(table.values.begin(), table.values.end(), p.z) - table.values.begin()));
}

// Treats a source vertex's z as distance along the curve and its x and y as steps along the
// sample's right and up. Needs c.count above 0, which the caller ensures by skipping channels
// without copies.
void SplineMesh::appendChannel(const Channel& c, int firstCopy, const ZTable& table,
                               const SplineComputer& s, double length, const Mat4& worldToLocal,
                               const glm::mat3& normalToLocal, MeshData& out) {
  const MeshData& src = c.mesh->data();
  const float zMin = c.mesh->boundsMin().z;
  const float zExtent = c.mesh->boundsMax().z - zMin;
  const bool fixedLength = c.copyLength > 0;
  const double span = length / c.count;
  const bool srcColors = !src.colors.empty();
  samples_.resize(table.values.size());
  // The tail's copies share the remainder evenly: a single stretched last copy would leave
  // up to twice the pitch between the ties at the end of the line.
  const int tailFirst = std::max(0, c.count - kStretchedTail);
  const double tailStart = tailFirst * c.copyLength;
  // With tailStart 10, a length of 13 leaves 3 units for the tail copies to share; a length of 9
  // leaves 0, and they all sit at the end.
  const double tailSpan = std::max(0.0, length - tailStart) / std::max(1, c.count - tailFirst);
  for (int copy = firstCopy; copy < c.count; ++copy) {
    // A copy's samples depend on its index and, for the stretched ones, the length alone:
    // a copy made again where nothing changed is the copy that was there.
    const bool tail = copy >= tailFirst;
    const double start = tailStart + (copy - tailFirst) * tailSpan;
    for (size_t k = 0; k < table.values.size(); ++k) {
      // For depths from 1 to 3, z = 2 gives 0.5, so in copy 4 with a copyLength of 2 it lands at
      // distance 9. A mesh flat in z uses the start of its copy.
      const double along = zExtent > 0 ? (table.values[k] - zMin) / zExtent : 0.0;
      if (!fixedLength)
        samples_[k] = s.EvaluateAtDistance((copy + along) * span);
      else if (!tail)
        samples_[k] = s.SampleAtDistance((copy + along) * c.copyLength);
      else
        samples_[k] = s.SampleAtDistance(start + along * tailSpan);
    }
    // Taken before this copy's vertices are added: source index 3 with a base of 24 becomes 27.
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    for (size_t v = 0; v < src.positions.size(); ++v) {
      const Vec3& p = src.positions[v];
      const SplineSample& sample = samples_[table.indexOf[v]];
      // The sample's size scales the shape but not the offset: x 0.5, scale 2, size 3 and offset 1
      // give 4 units to the right.
      const Vec3 world = sample.position +
                         sample.right * (p.x * c.scale.x * sample.size + c.offset.x) +
                         sample.up * (p.y * c.scale.y * sample.size + c.offset.y);
      out.positions.push_back(Vec3(worldToLocal * Vec4(world, 1)));
      const Vec3& n = src.normals[v];
      const Vec3 localNormal =
          normalToLocal * (sample.right * n.x + sample.up * n.y + sample.forward * n.z);
      const float len = glm::length(localNormal);
      // A zero normal has no direction, and dividing by its length would produce NaN.
      out.normals.push_back(len > 0 ? localNormal / len : kUp);
      Color color = sample.color;
      if (srcColors) {
        const Color& sc = src.colors[v];
        color = {sc.r * color.r, sc.g * color.g, sc.b * color.b, sc.a * color.a};
      }
      out.colors.push_back(color);
    }
    for (uint32_t index : src.indices) out.indices.push_back(base + index);
  }
}

void SplineMesh::Channel::Reflect(content::Fields<Channel>& f) {
  using content::Json;
  using content::ReadContext;
  f.custom("mesh", true,
           [](Channel& c, const Json& j, ReadContext& ctx) { c.mesh = content::ReadMesh(j, ctx); });
  f.custom("count", false, [](Channel& c, const Json& j, ReadContext& ctx) {
    content::ReadValue(j, c.count, ctx);
    if (c.count < 0) ctx.fail("count must be 0 or more, found " + std::to_string(c.count));
  });
  f.optional("scale", &Channel::scale).optional("offset", &Channel::offset);
  f.custom("copyLength", false, [](Channel& c, const Json& j, ReadContext& ctx) {
    content::ReadValue(j, c.copyLength, ctx);
    // The negated comparison also rejects NaN, which compares false with everything. 0 is valid
    // and selects copies stretched over the whole length.
    if (!(c.copyLength >= 0) || !std::isfinite(c.copyLength))
      ctx.fail("copy length must be 0 or more, found " + ctx.show(j));
  });
}

void SplineMesh::Reflect(content::Fields<SplineMesh>& f) {
  SplineField(f);
  f.optional("channels", &SplineMesh::channels_)
      .optional("meshFilter", &SplineMesh::meshFilter_)
      .optional("autoUpdate", &SplineMesh::autoUpdate_);
  content::EnabledField(f);
}

}  // namespace engine::spline
