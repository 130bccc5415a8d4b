#pragma once
// Simple CPU particle bursts (confetti, smoke, sparks). Play() emits `count` particles at
// once from the object's current position; they fly in world space (moving the object later
// does not drag them along), fall by `gravity`, slow down by `drag`, tumble by `spin`, scale
// from `size` to `size * endSize` over their life and vanish when their life is over. Each
// particle is a small flat-shaded box in one of `colors`, drawn with `material` (default:
// lit white, so the vertex colours show). Every random draw comes from the run's seeded
// source, so a replay shows the same burst. Simulation runs in scaled time on Update; the
// mesh follows in LateUpdate, written over in place in buffers sized for the whole burst
// when the system wakes, so a frame of a burst allocates nothing.
//
// Emission shapes: Sphere sends particles in every direction from within `radius`; Cone
// sends them along the object's forward axis, at most `coneAngle` degrees off it.
#include <memory>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ParticleShape { Sphere, Cone };

class ParticleSystem final : public Drawable {
 public:
  ParticleSystem();

  // A new burst; particles still alive from an earlier one are removed.
  void Play();
  // Removes every particle at once.
  void Stop();
  bool isPlaying() const { return !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  const Mesh* drawMesh() const override;
  const Material* drawMaterial() const override;
  Mat4 drawMatrix() const override { return Mat4(1); }

  struct Settings {
    int count = 30;
    float lifetime = 1.5f;
    float lifetimeVariation = 0.3f;  // a particle lives lifetime * [1 - variation, 1]
    float speedMin = 5;
    float speedMax = 10;
    float size = 0.5f;
    float endSize = 1;  // factor of `size` at the end of a particle's life
    std::vector<Color> colors = {Color{}};
    float gravity = 0;  // world units per second squared, downwards
    float drag = 0;     // fraction of speed lost per second
    float spin = 0;     // largest tumbling speed, degrees per second
    Vec3 particleScale{1, 1, 1};
    ParticleShape shape = ParticleShape::Sphere;
    float radius = 0;
    float coneAngle = 25;
    bool playOnAwake = true;
    static void Reflect(content::Fields<Settings>& f);
  };
  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  void setMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

  static void Reflect(content::Fields<ParticleSystem>& f);

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnValidate() override;

 private:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    Vec3 spinAxis;
    float angle;
    float spinSpeed;  // radians per second
    float age;
    float life;
    Color color;
  };
  void reserveBurst();
  void rebuildMesh();

  Settings settings_;
  std::shared_ptr<Material> material_;
  std::vector<Particle> particles_;
  std::shared_ptr<Mesh> mesh_;
  MeshData cube_;  // the shape of one particle
  std::vector<Vec3> scaledNormals_;  // per vertex of cube_, reused by every rebuild
};

}  // namespace engine
