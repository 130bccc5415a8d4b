#include "engine/spline/SplineMesh.h"

#include <spdlog/spdlog.h>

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
  if (dirty_ || s != builtFrom_ || (s && s->version() != builtVersion_)) RebuildImmediate();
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
    for (const Channel& c : channels_) appendChannel(c, *s, length, worldToLocal, normalToLocal);
  }
  filter->mesh()->swapData(buffers_);
}

void SplineMesh::appendChannel(const Channel& c, const SplineComputer& s, double length,
                               const Mat4& worldToLocal, const glm::mat3& normalToLocal) {
  if (!c.mesh || c.count <= 0 || c.mesh->empty()) return;
  const MeshData& src = c.mesh->data();
  const float zMin = c.mesh->boundsMin().z;
  const float zExtent = c.mesh->boundsMax().z - zMin;
  const double span = length / c.count;
  const bool srcColors = !src.colors.empty();
  for (int copy = 0; copy < c.count; ++copy) {
    const uint32_t base = static_cast<uint32_t>(buffers_.positions.size());
    for (size_t v = 0; v < src.positions.size(); ++v) {
      const Vec3& p = src.positions[v];
      const double along = zExtent > 0 ? (p.z - zMin) / zExtent : 0.0;
      const SplineSample sample = s.EvaluateAtDistance((copy + along) * span);
      const Vec3 world = sample.position +
                         sample.right * (p.x * c.scale.x * sample.size + c.offset.x) +
                         sample.up * (p.y * c.scale.y * sample.size + c.offset.y);
      buffers_.positions.push_back(Vec3(worldToLocal * Vec4(world, 1)));
      const Vec3& n = src.normals[v];
      const Vec3 worldNormal = sample.right * n.x + sample.up * n.y + sample.forward * n.z;
      const Vec3 localNormal = normalToLocal * worldNormal;
      const float len = glm::length(localNormal);
      buffers_.normals.push_back(len > 0 ? localNormal / len : kUp);
      const Color& sc = srcColors ? src.colors[v] : sample.color;
      buffers_.colors.push_back(srcColors ? Color{sc.r * sample.color.r, sc.g * sample.color.g,
                                                  sc.b * sample.color.b, sc.a * sample.color.a}
                                          : sc);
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
  f.optional("channels", &SplineMesh::channels_).optional("meshFilter", &SplineMesh::meshFilter_);
  content::EnabledField(f);
}

}  // namespace engine::spline
