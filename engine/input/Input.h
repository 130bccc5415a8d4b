#pragma once
// The primary pointer for one run: the first finger on the screen, or the left mouse button.
//
// Guarantees:
//   - state changes only in the frame loop's Input phase (poll), so every fixed step and
//     every Update of a frame sees the same pointer;
//   - GetMouseButtonDown(0) / GetMouseButtonUp(0) are true for exactly the frame in which
//     the pointer went down / up (both, for a tap that starts and ends within one frame);
//     a finger held down gives one "down", however many frames it stays;
//   - positions are screen pixels with the origin at the BOTTOM-LEFT and y pointing up;
//   - with multi-touch off (the game's setting) only the first finger counts: later
//     fingers are ignored until every finger has left the screen.
// Events come from the window (SDL mouse and finger events: the window hands each to
// handleEvent as it pumps them, earlier in the same Input phase) and from the scripted
// pointer that tests, autoplay and replays drive.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/FrameLoop.h"

union SDL_Event;

namespace engine::input {

class ScriptedPointer;

// One pointer change, already in screen pixels (bottom-left origin).
struct PointerEvent {
  enum class Kind : uint8_t { Down, Move, Up };
  enum class Source : uint8_t { Mouse, Touch, Scripted };
  Kind kind;
  Source source;
  int64_t id;  // finger id for touches; 0 otherwise
  Vec2 position;
};

// The primary pointer as one frame saw it: what recordings store and replays restore.
struct PointerFrame {
  bool down = false;
  bool held = false;
  bool up = false;
  int touchCount = 0;
  Vec2 position{0, 0};
  Vec2 pressPosition{0, 0};
  Vec2 releasePosition{0, 0};
  bool operator==(const PointerFrame&) const = default;
};

class Input {
 public:
  explicit Input(FrameLoop& loop);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;


  // Button 0 is the primary pointer; other buttons are not tracked and read as false.
  bool GetMouseButtonDown(int button) const { return button == 0 && down_; }
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && up_; }
  // Latest position of the primary pointer; kept after it is released.
  Vec2 mousePosition() const { return position_; }
  // Where the pointer was when it last went down / up (a tap inside one frame moves it).
  Vec2 pressPosition() const { return pressPosition_; }
  Vec2 releasePosition() const { return releasePosition_; }
  // Fingers counted on the screen (the scripted pointer counts as one while pressed).
  int touchCount() const;
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }

  // Window size in points and drawable size in pixels; SDL mouse coordinates are in
  // points, finger coordinates are normalised to the drawable.
  void setDisplaySize(Vec2 windowSize, Vec2 drawableSize);
  Vec2 drawableSize() const { return drawable_; }

  // Queues an SDL mouse or finger event for the next poll; other events are ignored.
  void handleEvent(const SDL_Event& event);
  // Queues an event from any source for the next poll.
  void push(const PointerEvent& event) { pending_.push_back(event); }

  ScriptedPointer& scripted() { return *scripted_; }
  // Called with the scripted pointer at the start of every Input phase, before the queued
  // events apply, so it may queue that frame's events itself (empty: none).
  void setScriptedDriver(std::function<void(ScriptedPointer&)> driver) {
    scriptedDriver_ = std::move(driver);
  }

  // This frame's pointer, as every reader above sees it.
  PointerFrame frame() const;
  // Replays: while on, the devices and the scripted pointer are ignored (their events are
  // dropped) and each poll takes the state queued by replayNext(); a poll with none queued
  // keeps the pointer held and placed as it was, with no down or up edge.
  void setReplaying(bool replaying);
  bool replaying() const { return replaying_; }
  void replayNext(const PointerFrame& frame) {
    replayed_ = frame;
    replayQueued_ = true;
  }

  // The Input phase: applies the queued events and sets this frame's edges.
  void poll();

 private:
  void apply(const PointerEvent& event);
  bool pressed() const { return mouseHeld_ || scriptedHeld_ || !touches_.empty(); }

  struct Touch {
    int64_t id;
    Vec2 position;
  };

  FrameLoop& loop_;
  FrameLoop::HookId hook_ = 0;
  std::unique_ptr<ScriptedPointer> scripted_;
  std::function<void(ScriptedPointer&)> scriptedDriver_;
  std::vector<PointerEvent> pending_;
  std::vector<PointerEvent> applying_;  // swapped with pending_, so polling never allocates
  std::vector<Touch> touches_;          // in the order they went down
  Vec2 window_{1080, 1920};
  Vec2 drawable_{1080, 1920};
  Vec2 position_{0, 0};
  Vec2 pressPosition_{0, 0};
  Vec2 releasePosition_{0, 0};
  bool mouseHeld_ = false;
  bool scriptedHeld_ = false;
  bool held_ = false;
  bool down_ = false;
  bool up_ = false;
  bool multiTouch_ = true;
  bool replaying_ = false;
  bool replayQueued_ = false;
  PointerFrame replayed_;
};

}  // namespace engine::input
