// Particle bursts, simulated headless: what Play emits, how particles move and when they go.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

// Gives each test a new engine with a scene. Tests start systems through burst() and read the
// particles back from the drawn mesh through Centres().
class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    engine_->scenes().createScene("Test");
  }

  ParticleSystem& burst(const ParticleSystem::Settings& settings, const Vec3& position = {0, 0, 0},
                        const Vec3& euler = {0, 0, 0}) {
    GameObject& go = GameObject::Create(engine_->context(), "Burst");
    go.transform().setPosition(position);
    go.transform().setLocalEulerAngles(euler);
    go.setActive(false);  // settings first, then wake (and play on awake)
    ParticleSystem& p = go.addComponent<ParticleSystem>();
    p.settings() = settings;
    // Waking the object emits the burst at once, before any frame runs, so the settings have to be
    // in place by now.
    go.setActive(true);
    return p;
  }
  // The centre of each particle's box, read from the mesh that is drawn.
  static std::vector<Vec3> Centres(const ParticleSystem& p) {
    std::vector<Vec3> out;
    // Without living particles there is no mesh. Returning here also avoids dividing by a particle
    // count of 0 below.
    if (!p.drawMesh()) return out;
    const auto& v = p.drawMesh()->vertices();
    // Relies on the mesh holding one box after another, all with the same number of vertices.
    const size_t per = v.size() / static_cast<size_t>(p.particleCount());
    for (size_t i = 0; i + per <= v.size(); i += per) {
      Vec3 sum(0);
      for (size_t k = 0; k < per; ++k) sum += v[i + k];
      // A box's vertices lie evenly around its middle, so their average is the particle's position
      // whatever its size or spin.
      out.push_back(sum / static_cast<float>(per));
    }
    return out;
  }

  std::unique_ptr<Engine> engine_;
};

TEST_F(ParticleSystemTest, ABurstEmitsCountParticlesThatLiveTheirLifetime) {
  ParticleSystem::Settings s;
  s.count = 25;
  s.lifetime = 0.5f;
  // Without variation all 25 particles die together, so the count goes from 25 straight to 0.
  s.lifetimeVariation = 0;
  ParticleSystem& p = burst(s);
  EXPECT_TRUE(p.isPlaying()) << "played on awake";
  EXPECT_EQ(p.particleCount(), 25);
  engine_->runFrames(29);  // 29/60 s < 0.5 s
  EXPECT_EQ(p.particleCount(), 25);
  // Goes to 31/60 s, about 0.517. Frame 30 would land exactly on the lifetime, where rounding
  // could decide the outcome.
  engine_->runFrames(2);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_EQ(p.drawMesh(), nullptr) << "nothing left to draw";

  p.Play();
  EXPECT_EQ(p.particleCount(), 25);
  p.Play();
  EXPECT_EQ(p.particleCount(), 25) << "a new burst replaces the old one";
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, ConesAimAlongTheObjectsForwardAndSpheresStartWithinTheirRadius) {
  ParticleSystem::Settings cone;
  cone.count = 60;
  cone.shape = ParticleShape::Cone;
  cone.coneAngle = 20;
  // Equal limits fix the speed, and after one frame the particles are clear of the origin, so
  // normalising their offset is well defined.
  cone.speedMin = cone.speedMax = 30;
  cone.lifetime = 10;
  const Vec3 origin(5, 2, -3);
  ParticleSystem& up = burst(cone, origin, {-90, 0, 0});  // forward turned to +Y
  engine_->runFrame();
  for (const Vec3& c : Centres(up)) {
    const Vec3 dir = glm::normalize(c - origin);
    // The cone's axis is +Y, so dir.y is the cosine of the angle to it and may not fall below cos
    // 20°, about 0.94.
    EXPECT_GE(dir.y, std::cos(glm::radians(20.0f)) - 1e-3f);
  }

  ParticleSystem::Settings sphere;
  sphere.count = 60;
  sphere.radius = 2;
  // At speed 0 the particles stay where they were emitted, so the centres show the starting
  // positions.
  sphere.speedMin = sphere.speedMax = 0;
  ParticleSystem& ball = burst(sphere, origin);
  const std::vector<Vec3> centres = Centres(ball);
  ASSERT_EQ(centres.size(), 60u);
  float farthest = 0;
  Vec3 mean(0);
  for (const Vec3& c : centres) {
    farthest = std::max(farthest, glm::distance(c, origin));
    mean += c / 60.0f;
  }
  EXPECT_LE(farthest, 2.0f + 1e-4f);
  EXPECT_GT(farthest, 1.0f) << "spread over the radius, not all at the centre";
  EXPECT_LT(glm::distance(mean, origin), 0.8f) << "in every direction";
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDownAndDragSlowsThem) {
  ParticleSystem::Settings s;
  s.count = 10;
  s.speedMin = s.speedMax = 0;
  s.gravity = 10;
  s.lifetime = 5;
  ParticleSystem& falling = burst(s);
  // Changing s does not touch the first burst, which has its own copy. With gravity off, only drag
  // acts on the second.
  s.gravity = 0;
  s.speedMin = s.speedMax = 10;
  s.drag = 2;
  ParticleSystem& slowed = burst(s);
  engine_->runFrames(60);
  // Half of 10 times 1 squared is 5. The tolerance leaves room for the error of moving in 60
  // separate steps.
  for (const Vec3& c : Centres(falling)) EXPECT_NEAR(c.y, -5, 0.2f);  // half g t^2 after 1 s
  // Without drag they would be 10 away; losing 2/s of their speed keeps them within 10 (1 - e^-2)
  // / 2.
  for (const Vec3& c : Centres(slowed))
    EXPECT_NEAR(glm::length(c), 5 * (1 - std::exp(-2.0f)), 0.2f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameBurst) {
  auto run = [&](uint64_t seed) {
    // Destroys the old engine first; assigning over it would build the new one while the old still
    // lived.
    engine_.reset();
    EngineOptions options;
    options.seed = seed;
    engine_ = std::make_unique<Engine>(options);
    engine_->scenes().createScene("Test");
    ParticleSystem::Settings s;
    s.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    s.spin = 90;
    ParticleSystem& p = burst(s);
    engine_->runFrames(10);
    // The lambda returns the mesh data by value, so it outlives the engine that the next run
    // destroys.
    return p.drawMesh()->data();
  };
  const MeshData a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.colors, b.colors);
  // Without this check, a system that ignored the seed would pass as well.
  EXPECT_NE(a.positions, c.positions);
}

// The mesh is written over in place: a burst, particles dying one by one and a replay cost
// no allocation once the system is awake, and the mesh keeps one box per living particle.
TEST_F(ParticleSystemTest, FramesOfABurstAllocateNothingAndShowEveryLivingParticle) {
  ParticleSystem::Settings s;
  s.count = 40;
  s.lifetime = 0.5f;
  s.lifetimeVariation = 0.8f;  // they die over many frames
  s.spin = 180;
  s.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  ParticleSystem& p = burst(s);
  // Lets the first frame do its set-up before counting starts.
  engine_->runFrame();
  // Read before the counter exists, because meshes::Box() allocates buffers of its own.
  const size_t perParticle = meshes::Box().positions.size();
  test::AllocationCounter counter;
  // The first round follows the burst played on awake, the second a replay on the same system.
  // Each round's 40 frames, about 0.67 s, have to outlast the longest life for the final check to
  // hold.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) p.Play();
    for (int frame = 0; frame < 40; ++frame) {
      engine_->runFrame();
      const Mesh* mesh = p.drawMesh();
      if (!p.isPlaying()) {
        EXPECT_EQ(mesh, nullptr);
        // Goes on instead of leaving the loop, so the idle frames after the last particle count
        // towards the allocations too.
        continue;
      }
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(mesh->vertices().size(), perParticle * static_cast<size_t>(p.particleCount()));
      EXPECT_EQ(mesh->indices().size(), mesh->vertices().size()) << "one index per box vertex";
    }
  }
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_FALSE(p.isPlaying()) << "every particle lived out its life";
}

}  // namespace
}  // namespace engine
