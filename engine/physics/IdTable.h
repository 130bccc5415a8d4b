#pragma once
// Entries named by generation-checked ids (see PhysicsIds.h). Freed slots are reused last
// freed first, like the engine's object table, so a run's ids are a function of the calls
// made. Internal to engine/physics.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsIds.h"

namespace engine::physics {

template <class T, class Tag>
class IdTable {
 public:
  using Key = Id<Tag>;

  Key add(T value) {
    uint32_t index = 0;
    if (free_.empty()) {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      index = free_.back();
      free_.pop_back();
    }
    Slot& slot = slots_[index];
    slot.value.emplace(std::move(value));
    ++live_;
    return Key{index, slot.generation};
  }

  // Frees the entry; a stale or empty key is ignored.
  void remove(Key key) {
    Slot* slot = slotOf(key);
    if (!slot) return;
    slot->value.reset();
    ++slot->generation;
    free_.push_back(key.index);
    --live_;
  }

  // The entry, or nullptr when the key is empty or stale.
  T* find(Key key) {
    Slot* slot = slotOf(key);
    return slot ? &*slot->value : nullptr;
  }
  const T* find(Key key) const { return const_cast<IdTable*>(this)->find(key); }

  // The entry of a key known to be live; a stale one is a bug in the server.
  T& at(Key key) {
    T* value = find(key);
    if (!value) throw std::logic_error("physics: an entry was used after it was freed");
    return *value;
  }
  const T& at(Key key) const { return const_cast<IdTable*>(this)->at(key); }

  // The live entry in slot `index` whatever its generation (for Bullet's user index), or
  // nullptr.
  T* atIndex(uint32_t index) {
    if (index >= slots_.size() || !slots_[index].value) return nullptr;
    return &*slots_[index].value;
  }
  const T* atIndex(uint32_t index) const { return const_cast<IdTable*>(this)->atIndex(index); }

  size_t size() const { return live_; }

  // Calls f(entry) for every live entry, in slot order.
  template <class F>
  void forEach(F&& f) {
    for (Slot& slot : slots_)
      if (slot.value) f(*slot.value);
  }

 private:
  struct Slot {
    std::optional<T> value;
    uint32_t generation = 1;  // an empty key (generation 0) never matches
  };

  Slot* slotOf(Key key) {
    if (key.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[key.index];
    return slot.value && slot.generation == key.generation ? &slot : nullptr;
  }

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace engine::physics
