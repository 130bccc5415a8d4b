/*
 * Checks that work handed to the behaviour from another thread waits for a frame on the main
 * thread, while work handed over on the main thread runs inside the call. The queue and the
 * instance are reached through static functions, so an action posted while no object exists stays
 * queued until Initialize makes a new one and a frame runs. Both tests join the posting thread
 * before they look at the results, so the plain containers and counters need no lock.
 */
#include "Managers/RemoteConfig/FirebaseRemoteConfigBehaviour.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::FirebaseRemoteConfigBehaviour;

TEST(FirebaseRemoteConfigBehaviour, RunsWorkFromOtherThreadsOnTheMainThreadNextFrame) {
  KitTestEnvironment env;
  FirebaseRemoteConfigBehaviour::Initialize();
  FirebaseRemoteConfigBehaviour* behaviour = FirebaseRemoteConfigBehaviour::Instance();
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(behaviour->gameObject().name(), "~FirebaseRemoteConfigBehaviour");
  FirebaseRemoteConfigBehaviour::Initialize();
  EXPECT_EQ(FirebaseRemoteConfigBehaviour::Instance(), behaviour) << "one object";

  std::vector<std::string> ran;
  FirebaseRemoteConfigBehaviour::RunOnMainThread([&] { ran.push_back("main, at once"); });
  EXPECT_EQ(ran, std::vector<std::string>{"main, at once"});

  std::thread sdk([&] {
    FirebaseRemoteConfigBehaviour::RunOnMainThread([&] { ran.push_back("first"); });
    // The throw sits in the middle of the queue: the action behind it must still run in the same
    // frame, and the exception must not escape from runFrame.
    FirebaseRemoteConfigBehaviour::RunOnMainThread([] { throw std::runtime_error("broken"); });
    FirebaseRemoteConfigBehaviour::RunOnMainThread([&] { ran.push_back("after the failure"); });
  });
  sdk.join();
  EXPECT_EQ(ran.size(), 1u) << "nothing runs on the posting thread";
  EXPECT_EQ(FirebaseRemoteConfigBehaviour::PendingActionCount(), 3u);
  env.engine().runFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"main, at once", "first", "after the failure"}));
  EXPECT_EQ(FirebaseRemoteConfigBehaviour::PendingActionCount(), 0u);
  env.engine().runFrame();
  EXPECT_EQ(ran.size(), 3u) << "each action runs once";
}

TEST(FirebaseRemoteConfigBehaviour, SurvivesSceneChangesAndIsMadeAgainAfterDestruction) {
  KitTestEnvironment env;
  FirebaseRemoteConfigBehaviour::Initialize();
  FirebaseRemoteConfigBehaviour* behaviour = FirebaseRemoteConfigBehaviour::Instance();
  ASSERT_NE(behaviour, nullptr);
  EXPECT_TRUE(behaviour->gameObject().scene()->isPersistent());

  engine::GameObject::DestroyImmediate(&behaviour->gameObject());
  // Immediate destruction also clears the static instance, so the post below finds no object to
  // run it.
  EXPECT_EQ(FirebaseRemoteConfigBehaviour::Instance(), nullptr);
  int ran = 0;
  std::thread sdk([&] { FirebaseRemoteConfigBehaviour::RunOnMainThread([&] { ++ran; }); });
  sdk.join();
  env.engine().runFrame();
  EXPECT_EQ(ran, 0) << "waits for an object";
  FirebaseRemoteConfigBehaviour::Initialize();
  env.engine().runFrame();
  EXPECT_EQ(ran, 1);
}

}  // namespace
