#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct SlotTable {
  std::vector<Slot> slots;
  std::vector<uint32_t> free;
  uint32_t live = 0;
};

// Never destroyed: objects held by other statics (cached assets) are destroyed at exit,
// in an order no one controls, and must still find their slot.
SlotTable& table() {
  static SlotTable* t = new SlotTable();
  return *t;
}

}  // namespace

Object::Object() {
  SlotTable& t = table();
  if (t.free.empty()) {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  } else {
    slot_ = t.free.back();
    t.free.pop_back();
  }
  t.slots[slot_].object = this;
  generation_ = t.slots[slot_].generation;
  ++t.live;
}

Object::~Object() {
  SlotTable& t = table();
  Slot& s = t.slots[slot_];
  s.object = nullptr;
  ++s.generation;
  t.free.push_back(slot_);
  --t.live;
}

Object* Object::Lookup(uint32_t slot, uint32_t generation) {
  SlotTable& t = table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.object : nullptr;
}

uint32_t Object::LiveCount() { return table().live; }

}  // namespace engine
