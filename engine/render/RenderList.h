#pragma once
// What one engine's renderer draws with: the enabled cameras, lights and drawables of its
// live objects, each kind in the order it was enabled. Components join when enabled and leave
// when disabled or destroyed, so the renderer (and whoever asks what is on screen) reads these
// lists instead of walking scenes, and two engines in one process never see each other's.
//
// A drawable's entry is named by a generation-checked id: its slot is reused once it leaves,
// with the generation bumped, so per-object state kept by slot (what the renderer drew last
// frame) tells a newcomer from the object that held the slot before. Main thread only.
#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class Light;
class Drawable;
}  // namespace engine

namespace engine::render {

struct DrawableId {
  static constexpr uint32_t kNone = ~0u;
  uint32_t index = kNone;
  uint32_t generation = 0;

  explicit operator bool() const { return index != kNone; }
  bool operator==(const DrawableId&) const = default;
};

class RenderList {
 public:
  // What the list asks back of a member: the list goes away while it is still listed, so it
  // must forget the list.
  class Member {
   public:
    virtual void leftRenderList() = 0;

   protected:
    ~Member() = default;
  };

  struct Entry {
    Drawable* drawable;
    DrawableId id;
  };

  RenderList() = default;
  ~RenderList();
  RenderList(const RenderList&) = delete;
  RenderList& operator=(const RenderList&) = delete;

  // Adding what is listed already, or removing what is not, does nothing.
  void addCamera(Camera& camera, Member& member);
  void removeCamera(const Camera& camera);
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // The first enabled camera tagged "MainCamera", or nullptr.
  Camera* mainCamera() const;

  void addLight(Light& light, Member& member);
  void removeLight(const Light& light);
  // The first enabled light: the one drawn with. Nullptr without one.
  Light* mainLight() const { return lights_.empty() ? nullptr : lights_.front(); }

  DrawableId addDrawable(Drawable& drawable, Member& member);
  // A stale or empty id is ignored.
  void removeDrawable(DrawableId id);
  // Enabled drawables in the order they were enabled (the draw order's tie-break).
  const std::vector<Entry>& drawables() const { return drawables_; }
  // One more than the highest slot index in use so far: a size for state kept by slot.
  uint32_t slotCount() const { return static_cast<uint32_t>(slots_.size()); }

 private:
  struct Slot {
    uint32_t generation = 1;  // an empty id (generation 0) never matches
    uint32_t position = 0;    // in drawables_, while live
    Member* member = nullptr;
    bool live = false;
  };
  std::vector<Camera*> cameras_;
  std::vector<Member*> cameraMembers_;
  std::vector<Light*> lights_;
  std::vector<Member*> lightMembers_;
  std::vector<Entry> drawables_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;  // reused last freed first, so a run's ids repeat
};

}  // namespace engine::render
