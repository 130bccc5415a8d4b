// Frame hooks added and removed while a pass runs: a removed hook runs no more, and no
// running hook's function is destroyed or moved under it (AddressSanitizer reports the
// use-after-free when one is).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/loop/FrameLoop.h"

namespace engine {
namespace {

using Phase = FrameLoop::Phase;
using Strings = std::vector<std::string>;

class FrameLoopTest : public ::testing::Test {
 protected:
  Runtime runtime_;
  FrameLoop loop_{runtime_};
  Strings ran_;
};

TEST_F(FrameLoopTest, AHookRemovingItselfFinishesItsCallAndRunsNoMore) {
  FrameLoop::HookId self = 0;
  // Its only owner is the hook's function: removal must not destroy it mid-call.
  auto name = std::make_shared<std::string>("self-removing");
  self = loop_.addHook(Phase::Update, [this, &self, name] {
    loop_.removeHook(self);
    ran_.push_back(*name);
  });
  const std::weak_ptr<std::string> watch = name;
  name.reset();
  loop_.addHook(Phase::Update, [this] { ran_.push_back("after"); });
  loop_.runFrame(1.0 / 60);
  EXPECT_TRUE(watch.expired()) << "released once the pass is over";
  loop_.runFrame(1.0 / 60);
  EXPECT_EQ(ran_, (Strings{"self-removing", "after", "after"}));
}

TEST_F(FrameLoopTest, AHookRemovedByAnEarlierOneInThePassDoesNotRunInIt) {
  FrameLoop::HookId later = 0;
  loop_.addHook(Phase::Update, [this, &later] {
    ran_.push_back("remover");
    loop_.removeHook(later);
  });
  later = loop_.addHook(Phase::Update, [this] { ran_.push_back("removed"); });
  loop_.addHook(Phase::LateUpdate, [this] { ran_.push_back("late"); });
  loop_.runFrame(1.0 / 60);
  loop_.runFrame(1.0 / 60);
  EXPECT_EQ(ran_, (Strings{"remover", "late", "remover", "late"}));
}

TEST_F(FrameLoopTest, HooksAddedDuringAPassRunInItWithoutMovingTheRunningOne) {
  // Small enough to sit inside its std::function: a list that moved its hooks would move
  // this function while it runs.
  int added = 0;
  loop_.addHook(Phase::Update, [this, &added] {
    if (added > 0) return;
    for (int i = 0; i < 64; ++i) loop_.addHook(Phase::Update, [this] { ran_.push_back("new"); });
    added = 64;
  });
  loop_.runFrame(1.0 / 60);
  EXPECT_EQ(added, 64);
  EXPECT_EQ(ran_.size(), 64u) << "hooks added to the running phase run in the same pass";
}

TEST_F(FrameLoopTest, AfterAHookThrowsRemovalIsAtOnceAgain) {
  loop_.addHook(Phase::Update, [] { throw std::runtime_error("facility broke"); });
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = token;
  const FrameLoop::HookId id = loop_.addHook(Phase::LateUpdate, [token] {});
  token.reset();
  EXPECT_THROW(loop_.runFrame(1.0 / 60), std::runtime_error);
  loop_.removeHook(id);
  EXPECT_TRUE(watch.expired()) << "no pass is running: the function goes at once";
}

}  // namespace
}  // namespace engine
