// Other threads (SDK callbacks) ask whether they are on the main thread while engines are
// made and torn down on it, over and over. The answer must always be no for them and yes
// on the main thread exactly while an engine exists, and asking must never read an engine
// that is being destroyed: built under the thread sanitizer, an unguarded read of the
// engine's state shows up as a data race; under the address sanitizer, a read through a
// pointer to a destroyed engine shows up as a use after free.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"

namespace {

TEST(MainThreadCheckStress, OtherThreadsNeverPassForTheMainOneWhileRuntimesComeAndGo) {
  constexpr int kThreads = 4;
  constexpr int kRuntimes = 2'000;
  std::atomic<bool> stop{false};
  std::atomic<int> ready{0};
  std::atomic<long> asked{0};
  std::atomic<int> passedForMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      ++ready;
      while (!stop.load()) {
        if (engine::IsMainThread()) ++passedForMain;
        (void)engine::IsForeignThread();
        ++asked;
      }
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();

  int mainWrong = 0;
  for (int i = 0; i < kRuntimes; ++i) {
    auto runtime = std::make_unique<engine::Runtime>(static_cast<uint64_t>(i));
    if (!engine::IsMainThread() || engine::IsForeignThread()) ++mainWrong;
    runtime.reset();
    if (engine::IsMainThread() || engine::IsForeignThread()) ++mainWrong;
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();

  RecordProperty("asked", static_cast<int>(asked.load()));
  EXPECT_GT(asked.load(), 0);
  EXPECT_EQ(passedForMain.load(), 0);
  EXPECT_EQ(mainWrong, 0) << "the main thread is the main one exactly while a Runtime exists";
}

}  // namespace
