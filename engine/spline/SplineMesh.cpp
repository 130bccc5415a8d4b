#include "engine/spline/SplineMesh.h"

#include <spdlog/spdlog.h>

#include <algorithm>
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

void SplineMesh::LateUpdate() {
  const SplineComputer* s = spline();
  if (dirty_ || (autoUpdate_ && (s != builtFrom_ || (s && s->version() != builtVersion_))))
    RebuildImmediate();
}

void SplineMesh::RebuildImmediate() {
  dirty_ = false;
  const SplineComputer* s = spline();
  builtFrom_ = s;
  builtVersion_ = s ? s->version() : 0;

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

  buffers_.positions.clear();
  buffers_.normals.clear();
  buffers_.colors.clear();
  buffers_.indices.clear();
  if (s && s->pointCount() >= 2) {
    const double length = s->CalculateLength();
    const Mat4 worldToLocal = transform().worldToLocalMatrix();
    const glm::mat3 normalToLocal = glm::transpose(glm::inverse(glm::mat3(worldToLocal)));
    zTables_.resize(channels_.size());
    for (size_t i = 0; i < channels_.size(); ++i)
      appendChannel(channels_[i], zTables_[i], *s, length, worldToLocal, normalToLocal);
  }
  filter->mesh()->swapData(buffers_);
}

void SplineMesh::appendChannel(const Channel& c, ZTable& table, const SplineComputer& s,
                               double length, const Mat4& worldToLocal,
                               const glm::mat3& normalToLocal) {
  if (!c.mesh || c.count <= 0 || c.mesh->empty()) return;
  const MeshData& src = c.mesh->data();
  if (table.mesh.lock() != c.mesh || table.meshVersion != c.mesh->version() ||
      table.indexOf.size() != src.positions.size()) {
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
  const float zMin = c.mesh->boundsMin().z;
  const float zExtent = c.mesh->boundsMax().z - zMin;
  const double span = length / c.count;
  const bool srcColors = !src.colors.empty();
  samples_.resize(table.values.size());
  for (int copy = 0; copy < c.count; ++copy) {
    for (size_t k = 0; k < table.values.size(); ++k) {
      const double along = zExtent > 0 ? (table.values[k] - zMin) / zExtent : 0.0;
      samples_[k] = s.EvaluateAtDistance((copy + along) * span);
    }
    const uint32_t base = static_cast<uint32_t>(buffers_.positions.size());
    for (size_t v = 0; v < src.positions.size(); ++v) {
      const Vec3& p = src.positions[v];
      const SplineSample& sample = samples_[table.indexOf[v]];
      const Vec3 world = sample.position +
                         sample.right * (p.x * c.scale.x * sample.size + c.offset.x) +
                         sample.up * (p.y * c.scale.y * sample.size + c.offset.y);
      buffers_.positions.push_back(Vec3(worldToLocal * Vec4(world, 1)));
      const Vec3& n = src.normals[v];
      const Vec3 localNormal =
          normalToLocal * (sample.right * n.x + sample.up * n.y + sample.forward * n.z);
      const float len = glm::length(localNormal);
      buffers_.normals.push_back(len > 0 ? localNormal / len : kUp);
      Color color = sample.color;
      if (srcColors) {
        const Color& sc = src.colors[v];
        color = {sc.r * color.r, sc.g * color.g, sc.b * color.b, sc.a * color.a};
      }
      buffers_.colors.push_back(color);
    }
    for (uint32_t index : src.indices) buffers_.indices.push_back(base + index);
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
}

void SplineMesh::Reflect(content::Fields<SplineMesh>& f) {
  SplineField(f);
  f.optional("channels", &SplineMesh::channels_)
      .optional("meshFilter", &SplineMesh::meshFilter_)
      .optional("autoUpdate", &SplineMesh::autoUpdate_);
  content::EnabledField(f);
}

}  // namespace engine::spline
