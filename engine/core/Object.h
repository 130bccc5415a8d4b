#pragma once
// Identity for engine objects (game objects, transforms, components) and weak handles.
//
// Every Object takes a slot in one process-wide table; a Handle<T> remembers the slot and
// the generation the object had. Destroying the object bumps the generation, so every
// handle to it reads as empty from then on, while the slot is reused for later objects.
// This is what lets game code keep references to scene objects that may be unloaded under
// it without ever touching freed memory. Main thread only.
#include <cstdint>
#include <type_traits>

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }

  // The live object in a slot with the given generation, or nullptr when it is gone.
  static Object* Lookup(uint32_t slot, uint32_t generation);
  // Live objects, for leak checks in tests.
  static uint32_t LiveCount();

 private:
  uint32_t slot_;
  uint32_t generation_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {  // NOLINT: implicit on purpose, like a pointer
    if (object) {
      slot_ = static_cast<const Object*>(object)->slot();
      generation_ = static_cast<const Object*>(object)->generation();
      cached_ = object;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  // The object, or nullptr once it has been destroyed.
  T* get() const {
    if (slot_ == kNone || Object::Lookup(slot_, generation_) == nullptr) return nullptr;
    return cached_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() { *this = Handle(); }

  // Two handles are equal when they name the same object, live or gone.
  friend bool operator==(const Handle& a, const Handle& b) {
    return a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }

 private:
  static constexpr uint32_t kNone = ~0u;
  uint32_t slot_ = kNone;
  uint32_t generation_ = 0;
  T* cached_ = nullptr;
};

}  // namespace engine
