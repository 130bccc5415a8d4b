/*
 * Simulates a burst of spinning boxes on the CPU and writes them all into one mesh. Play creates
 * the particles, Update ages and moves them, and LateUpdate rebuilds the mesh from what is left.
 * Buffers for a full burst are reserved beforehand, so the frames in between reuse them. The index
 * list is kept from frame to frame, while positions, normals and colours are written anew.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ContentFields.h"

namespace engine {
namespace {

// Any unit vector perpendicular to `v`.
Vec3 Perpendicular(const Vec3& v) {
  // Crossing v with a nearly parallel vector would give a length near zero that cannot be
  // normalised, so a steep v is crossed with kRight instead of kUp.
  const Vec3 other = std::abs(v.y) < 0.9f ? kUp : kRight;
  return glm::normalize(glm::cross(v, other));
}

}  // namespace

// Bursts are brief and small: shadows of them would cost a pass and add only flicker.
ParticleSystem::ParticleSystem() : cube_(meshes::Box()), scaledNormals_(cube_.normals.size()) {
  setCastShadows(false);
  setReceiveShadows(false);
}

// Storage for a whole burst: the particles and the mesh at its largest, so that no frame of
// a burst allocates. Made when the copy is read (one made ahead wakes during play), or on
// waking for a system built in code.
void ParticleSystem::reserveBurst() {
  // A negative count is treated as 0. A box has 36 vertices and 36 indices, so 100 particles need
  // room for 3600 of each.
  const size_t count = static_cast<size_t>(std::max(settings_.count, 0));
  particles_.reserve(count);
  const size_t vertices = count * cube_.positions.size(), indices = count * cube_.indices.size();
  // Leaves early when the room is there already, since even an edit that changes nothing would
  // raise the mesh's version.
  if (mesh_ && mesh_->data().positions.capacity() >= vertices &&
      mesh_->data().normals.capacity() >= vertices && mesh_->data().colors.capacity() >= vertices &&
      mesh_->data().indices.capacity() >= indices)
    return;
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  const size_t from = mesh_->data().positions.size(), fromIndex = mesh_->data().indices.size();
  // Starts at the current end, so no vertex or index counts as changed. Going through editTail
  // lets the mesh reserve its block bounds to match the new capacity.
  mesh_->editTail(from, fromIndex, [&](MeshData& out) {
    out.positions.reserve(vertices);
    out.normals.reserve(vertices);
    out.colors.reserve(vertices);
    out.indices.reserve(indices);
  });
}

void ParticleSystem::OnValidate() { reserveBurst(); }

void ParticleSystem::Awake() {
  // Usually finds the room made by OnValidate; it has to precede Play, which fills the buffers.
  reserveBurst();
  if (settings_.playOnAwake) Play();
}

// Starts over: particles still alive from an earlier burst are dropped. Position and direction are
// read once, for the whole burst.
void ParticleSystem::Play() {
  particles_.clear();
  Random& random = context().random();
  const Vec3 origin = transform().position();
  const Vec3 axis = transform().forward();
  const Settings& s = settings_;
  // The angle is measured from the axis: 0 gives a cosine of 1 and a straight jet, 180 gives -1
  // and every direction.
  const float cosMax = std::cos(glm::radians(std::clamp(s.coneAngle, 0.0f, 180.0f)));
  for (int i = 0; i < s.count; ++i) {
    Particle p{};
    Vec3 dir;
    Vec3 offset(0);
    if (s.shape == ParticleShape::Sphere) {
      // An even spread of z together with an even angle covers the sphere evenly; two even angles
      // would crowd the poles.
      const float z = random.range(-1.0f, 1.0f), phi = random.range(0.0f, glm::two_pi<float>());
      // Rounding can push 1 - z * z slightly below zero, and its square root would be NaN.
      const float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(phi), r * std::sin(phi), z};
      offset = dir * (s.radius * random.value());
    } else {
      const float cosT = random.range(cosMax, 1.0f), phi = random.range(0.0f, glm::two_pi<float>());
      const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
      const Vec3 u = Perpendicular(axis), v = glm::cross(axis, u);
      dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
      // The square root spreads the starts evenly over the disc: a random value of 0.25 lands at
      // half the radius, inside which a quarter of the area lies. Without it they would crowd the
      // centre.
      const float rr = s.radius * std::sqrt(random.value()),
                  a = random.range(0.0f, glm::two_pi<float>());
      offset = (u * std::cos(a) + v * std::sin(a)) * rr;
    }
    p.position = origin + offset;
    p.velocity = dir * random.range(s.speedMin, s.speedMax);
    // The fixed z of 1 keeps the vector from having zero length before it is normalised.
    p.spinAxis = glm::normalize(Vec3(random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), 1.0f));
    p.angle = random.range(0.0f, glm::two_pi<float>());
    p.spinSpeed = glm::radians(random.range(-s.spin, s.spin));
    // With a lifetime of 2 and a variation of 0.25 a particle lives between 1.5 and 2 seconds. The
    // lower limit keeps the division by life in rebuildMesh from being one by zero.
    p.life = std::max(
        1e-3f, s.lifetime * random.range(1.0f - std::clamp(s.lifetimeVariation, 0.0f, 1.0f), 1.0f));
    p.color =
        s.colors.empty()
            ? Color{}
            : s.colors[static_cast<size_t>(random.range(0, static_cast<int>(s.colors.size())))];
    particles_.push_back(p);
  }
  // Builds the mesh at once, so the burst does not have to wait for the next LateUpdate.
  rebuildMesh();
}

void ParticleSystem::Stop() {
  particles_.clear();
  rebuildMesh();
}

void ParticleSystem::Update() {
  if (particles_.empty()) return;
  const float dt = static_cast<float>(context().time().deltaTime());
  // A drag of 2 over 0.1 seconds keeps 0.8 of the speed. On a very long frame the factor stops at
  // 0, where a negative one would throw particles backwards.
  const float damping = std::max(0.0f, 1.0f - settings_.drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The last particle fills the gap, and i stays where it is so that this one is also updated
      // in this frame. The order of the particles is therefore not stable.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Speed changes before position, so the step already uses this frame's gravity and drag.
    p.velocity.y -= settings_.gravity * dt;
    p.velocity *= damping;
    p.position += p.velocity * dt;
    p.angle += p.spinSpeed * dt;
    ++i;
  }
}

void ParticleSystem::LateUpdate() { rebuildMesh(); }

void ParticleSystem::rebuildMesh() {
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  // Once the last particle is gone the mesh is emptied a single time; after that this return keeps
  // its version still.
  if (particles_.empty() && mesh_->empty()) return;  // nothing shown, nothing to change
  const size_t perVertices = cube_.positions.size();
  const size_t perIndices = cube_.indices.size();
  const size_t vertices = particles_.size() * perVertices;
  const size_t indices = particles_.size() * perIndices;
  // Every particle's box has the same indices, offset by its first vertex: the index list
  // only ever grows with a new burst or shrinks, so what is kept of it stays valid.
  const size_t keptIndices = std::min(indices, mesh_->data().indices.size());
  mesh_->editTail(0, keptIndices, [&](MeshData& out) {
    // All four arrays are resized before the writes below, which index them directly.
    out.positions.resize(vertices);
    out.normals.resize(vertices);
    out.colors.resize(vertices);
    out.indices.resize(indices);
    for (size_t i = keptIndices; i < indices; ++i)
      out.indices[i] =
          static_cast<uint32_t>(i / perIndices * perVertices) + cube_.indices[i % perIndices];
    // The box's normals under the particles' scale, before each particle's turn.
    for (size_t v = 0; v < perVertices; ++v)
      scaledNormals_[v] = glm::normalize(cube_.normals[v] / settings_.particleScale);
    size_t at = 0;
    for (const Particle& p : particles_) {
      // Runs from 0 to just below 1, since Update removes a particle as soon as its age reaches
      // its life.
      const float t = p.age / p.life;
      // endSize is a multiple of size: with size 0.2 and endSize 0.5, a particle halfway through
      // its life measures 0.15.
      const float size = settings_.size * (1.0f + (settings_.endSize - 1.0f) * t);
      const Quat q = glm::angleAxis(p.angle, p.spinAxis);
      // size is equal along all axes and cannot turn a normal, so scaledNormals_ needs only
      // particleScale and is shared by all particles.
      const Vec3 scale = settings_.particleScale * size;
      for (size_t v = 0; v < perVertices; ++v, ++at) {
        // Scale, turn, then move: turning first would stretch the box along fixed axes instead of
        // its own.
        out.positions[at] = p.position + q * (cube_.positions[v] * scale);
        out.normals[at] = q * scaledNormals_[v];
        out.colors[at] = p.color;
      }
    }
  });
}

const Mesh* ParticleSystem::drawMesh() const {
  // Tests the particles as well as the mesh, because after Update removes the last one the mesh
  // still holds its box until the rebuild.
  return particles_.empty() || !mesh_ ? nullptr : mesh_.get();
}

const Material* ParticleSystem::drawMaterial() const {
  if (material_) return material_.get();
  // Created on first use and then shared by all systems without a material.
  static const std::shared_ptr<Material> fallback = Material::Create(Shader::Lit);
  return fallback.get();
}

void ParticleSystem::Settings::Reflect(content::Fields<Settings>& f) {
  f.optional("count", &Settings::count)
      .optional("lifetime", &Settings::lifetime)
      .optional("lifetimeVariation", &Settings::lifetimeVariation)
      .optional("speedMin", &Settings::speedMin)
      .optional("speedMax", &Settings::speedMax)
      .optional("size", &Settings::size)
      .optional("endSize", &Settings::endSize)
      .optional("colors", &Settings::colors)
      .optional("gravity", &Settings::gravity)
      .optional("drag", &Settings::drag)
      .optional("spin", &Settings::spin)
      .optional("particleScale", &Settings::particleScale)
      .optional("shape", &Settings::shape)
      .optional("radius", &Settings::radius)
      .optional("coneAngle", &Settings::coneAngle)
      .optional("playOnAwake", &Settings::playOnAwake);
}

// Each reader expects a Settings object, so it is handed settings_ and not the component. The
// reader is copied into the lambda because the field list is a temporary that ends with the loop.
void ParticleSystem::Reflect(content::Fields<ParticleSystem>& f) {
  // The settings' fields sit directly in the component's entry.
  for (content::FieldInfo& field : content::FieldsOf<Settings>())
    f.custom(field.name.c_str(), field.required,
             [read = field.read](ParticleSystem& p, const content::Json& j,
                                 content::ReadContext& ctx) { read(&p.settings_, j, ctx); });
  f.custom("material", false,
           [](ParticleSystem& p, const content::Json& j, content::ReadContext& ctx) {
             p.material_ = j.is_null() ? nullptr : content::ReadMaterial(j, ctx);
           });
  content::EnabledField(f);
}

}  // namespace engine
