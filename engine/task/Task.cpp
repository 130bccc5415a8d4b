#include "engine/task/Task.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <new>

#include "engine/core/EngineContext.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/task/Scheduler.h"

namespace engine::task::detail {
namespace {

// Nobody awaits a detached task: its failure goes to the error boundary's log.
void LogDetachedFailure(const std::exception_ptr& error) noexcept {
  ReportCallbackError("a detached task", error);
}

// Frame blocks of 64, 128, ... 4096 bytes; larger frames go straight to the heap. A pool
// keeps at most kMaxPooled blocks of a size, so a burst of tasks does not pin its memory.
constexpr std::size_t kMinBlock = 64;
constexpr int kSizeClasses = 7;
constexpr std::size_t kMaxPooled = 64;

// A free block holds the link to the next one in its first bytes; the rest is poisoned
// under the address sanitizer, so a frame used after it was freed is still caught.
struct FreeBlock {
  FreeBlock* next;
};

int SizeClassOf(std::size_t size) {
  std::size_t block = kMinBlock;
  for (int c = 0; c < kSizeClasses; ++c, block *= 2)
    if (size <= block) return c;
  return -1;
}

std::size_t BlockSize(int sizeClass) { return kMinBlock << sizeClass; }

class FramePools {
 public:
  FramePools() = default;
  FramePools(const FramePools&) = delete;
  FramePools& operator=(const FramePools&) = delete;
  ~FramePools() {
    for (int c = 0; c < kSizeClasses; ++c)
      while (void* block = take(c)) ::operator delete(block);
  }

  void* take(int c) {
    FreeBlock* block = heads_[c];
    if (!block) return nullptr;
    ASAN_UNPOISON_MEMORY_REGION(block, BlockSize(c));
    heads_[c] = block->next;
    --counts_[c];
    return block;
  }
  // False when the pool of that size is full.
  bool give(int c, void* frame) {
    if (counts_[c] >= kMaxPooled) return false;
    auto* block = static_cast<FreeBlock*>(frame);
    block->next = heads_[c];
    heads_[c] = block;
    ++counts_[c];
    ASAN_POISON_MEMORY_REGION(block, BlockSize(c));
    return true;
  }
  std::size_t count(int c) const { return counts_[c]; }

 private:
  FreeBlock* heads_[kSizeClasses] = {};
  std::size_t counts_[kSizeClasses] = {};
};

FramePools& Pools() {
  thread_local FramePools pools;
  return pools;
}

}  // namespace

void* AllocateFrame(std::size_t size) {
  const int c = SizeClassOf(size);
  if (c < 0) return ::operator new(size);
  if (void* block = Pools().take(c)) return block;
  return ::operator new(BlockSize(c));
}

void FreeFrame(void* frame, std::size_t size) noexcept {
  const int c = SizeClassOf(size);
  if (c >= 0 && Pools().give(c, frame)) return;
  ::operator delete(frame);
}

void ReserveFrames(std::size_t blocks) {
  FramePools& pools = Pools();
  for (int c = 0; c < kSizeClasses; ++c)
    while (pools.count(c) < std::min(blocks, kMaxPooled))
      pools.give(c, ::operator new(BlockSize(c)));
}

std::size_t PooledFrameCount() {
  std::size_t total = 0;
  for (int c = 0; c < kSizeClasses; ++c) total += Pools().count(c);
  return total;
}

PromiseBase::~PromiseBase() {
  if (awaiter_) awaiter_->child_ = nullptr;
  if (detachedIn_) detachedIn_->releaseDetached(*this);
}

std::coroutine_handle<> PromiseBase::finished(std::coroutine_handle<> self) noexcept {
  if (detached_) {
    if (exception_) LogDetachedFailure(exception_);
    self.destroy();
    return std::noop_coroutine();
  }
  if (continuation_) return std::exchange(continuation_, {});
  return std::noop_coroutine();
}

void PromiseBase::detach(std::coroutine_handle<> self, const EngineContext& context) {
  if (self.done()) {
    if (exception_) LogDetachedFailure(exception_);
    self.destroy();
    return;
  }
  detached_ = true;
  // Without a scheduler there is nobody to free it at shutdown; it still frees itself
  // when it finishes.
  if (context.hasScheduler()) context.scheduler().adoptDetached(*this);
}

TaskAwaiterBase::~TaskAwaiterBase() {
  if (child_ && child_->awaiter_ == this) {
    child_->continuation_ = {};
    child_->awaiter_ = nullptr;
  }
}

void TaskAwaiterBase::await_suspend(std::coroutine_handle<> awaiting) {
  if (child_->continuation_) throw std::logic_error("a Task is already being awaited");
  child_->continuation_ = awaiting;
  child_->awaiter_ = this;
}

}  // namespace engine::task::detail
