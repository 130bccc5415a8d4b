/*
 * Keeps cameras, lights and drawables in the order they were enabled. Cameras and lights sit in
 * paired vectors, object and member at the same index, which Add and Remove change together.
 * Drawables go through slots: an id names a slot, the slot holds the position in drawables_, and
 * the entry there carries the id back, so both sides must change together.
 */
#include "engine/render/RenderList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace engine::render {
namespace {

template <class T>
void Add(std::vector<T*>& objects, std::vector<RenderList::Member*>& members, T& object,
         RenderList::Member& member) {
  // A repeated add keeps the earlier place, so it cannot change which light or camera comes first.
  if (std::find(objects.begin(), objects.end(), &object) != objects.end()) return;
  objects.push_back(&object);
  members.push_back(&member);
}

template <class T>
void Remove(std::vector<T*>& objects, std::vector<RenderList::Member*>& members,
            const T& object) {
  const auto it = std::find(objects.begin(), objects.end(), &object);
  if (it == objects.end()) return;
  // The member goes first, while `it` is still valid for working out the shared index.
  members.erase(members.begin() + (it - objects.begin()));
  objects.erase(it);
}

}  // namespace

RenderList::~RenderList() {
  // Members still listed (objects that outlive their engine's renderer) must not call back.
  for (Member* m : cameraMembers_) m->leftRenderList();
  for (Member* m : lightMembers_) m->leftRenderList();
  // An entry has no member pointer of its own, so its slot supplies it. The callback must not add
  // or remove here, as these loops are walking the vectors.
  for (const Entry& e : drawables_) slots_[e.id.index].member->leftRenderList();
}

void RenderList::addCamera(Camera& camera, Member& member) {
  Add(cameras_, cameraMembers_, camera, member);
}

void RenderList::removeCamera(const Camera& camera) { Remove(cameras_, cameraMembers_, camera); }

Camera* RenderList::mainCamera() const {
  for (Camera* c : cameras_)
    if (c->gameObject().compareTag("MainCamera")) return c;
  return nullptr;
}

void RenderList::addLight(Light& light, Member& member) {
  Add(lights_, lightMembers_, light, member);
}

void RenderList::removeLight(const Light& light) { Remove(lights_, lightMembers_, light); }

DrawableId RenderList::addDrawable(Drawable& drawable, Member& member) {
  uint32_t index = 0;
  if (free_.empty()) {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    index = free_.back();
    free_.pop_back();
  }
  // Taken only after emplace_back(), which may move the slots.
  Slot& slot = slots_[index];
  slot.live = true;
  slot.member = &member;
  slot.position = static_cast<uint32_t>(drawables_.size());
  // The generation is the one the last removal left: a slot freed once gives out 2, so its old id
  // with 1 no longer matches.
  const DrawableId id{index, slot.generation};
  drawables_.push_back({&drawable, id});
  return id;
}

void RenderList::removeDrawable(DrawableId id) {
  // Also catches an empty id, whose index is kNone.
  if (id.index >= slots_.size()) return;
  Slot& slot = slots_[id.index];
  if (!slot.live || slot.generation != id.generation) return;
  // Order-keeping removal: the renderer's sort is stable on enable order, which keeps
  // equal-material draws in a fixed order frame after frame.
  const uint32_t position = slot.position;
  drawables_.erase(drawables_.begin() + position);
  // With A, B, C at 0, 1, 2, removing B moves C to 1, and C's slot must follow.
  for (uint32_t i = position; i < drawables_.size(); ++i)
    slots_[drawables_[i].id.index].position = i;
  slot.live = false;
  slot.member = nullptr;
  ++slot.generation;
  free_.push_back(id.index);
}

}  // namespace engine::render
