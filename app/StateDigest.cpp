/*
 * Writes the running game's state as lines of text and hashes that text, so that two states
 * compare by one number. DigestState first searches the scenes' containers for the game's objects,
 * then appends stages, state, progress, route, trains and cars in a fixed order, with the Put
 * helpers giving equal values equal text. The hash covers the order and spelling of these lines,
 * so a change to either makes digests differ from earlier ones.
 */
#include "app/StateDigest.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/Constants/ScenesConstant.h"
#include "app/Constants/TagsConstant.h"
#include "app/FiniteStateMachine/State.h"
#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/di/SceneContextRunner.h"
#include "game/Car.h"
#include "game/GameSystem.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "stages/StageProgressInfoRepository.h"

namespace railsketch {
namespace {

void Put(std::string& out, float v) {
  if (v == 0.0f) v = 0.0f;  // -0 and 0 are the same pose
  // A NaN can carry a sign and a payload that to_chars may spell out, so one fixed word stands for
  // them all.
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  // to_chars writes no terminator; result.ptr marks the end of the text.
  out.append(buffer, result.ptr);
}

void Put(std::string& out, const engine::Vec3& v) {
  Put(out, v.x);
  out += ' ';
  Put(out, v.y);
  out += ' ';
  Put(out, v.z);
}

void Put(std::string& out, const engine::Quat& q) {
  // q and -q are one rotation; the sign is fixed so that the first non-zero part is positive.
  engine::Quat r = q;
  // With w = 0 and x = -1 the lead is -1, so the whole quaternion is negated and x prints as 1.
  // The -0 this leaves in w still prints as 0.
  const float lead = r.w != 0 ? r.w : r.x != 0 ? r.x : r.y != 0 ? r.y : r.z;
  if (lead < 0) r = -r;
  Put(out, r.w);
  out += ' ';
  Put(out, r.x);
  out += ' ';
  Put(out, r.y);
  out += ' ';
  Put(out, r.z);
}

void PutPose(std::string& out, const char* what, const engine::Transform& t) {
  out += what;
  out += ' ';
  Put(out, t.position());
  out += " | ";
  Put(out, t.rotation());
  out += '\n';
}

template <class T>
void ComponentsIn(const engine::Scene& scene, std::vector<T*>& out) {
  for (engine::GameObject* root : scene.rootObjects())
    if (root) root->getComponentsInChildren<T>(out);
}

}  // namespace

uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Bytes are taken unsigned, so one above 127 is not sign-extended into the upper bits of the
  // hash.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string StateDigest::Hex() const {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
  return buffer;
}

StateDigest DigestState(engine::Engine& engine) {
  std::string out;
  engine::SceneManager& scenes = engine.scenes();
  Game::GameSystem* game = nullptr;
  Game::SplineDrawer* drawer = nullptr;
  Game::TrainSystem* trains = nullptr;
  // The search ends at the first container that holds a GameSystem, and the drawer and trains come
  // from that same container.
  for (int i = 0; i < scenes.sceneCount() && !game; ++i) {
    engine::Scene& scene = scenes.sceneAt(i);
    engine::di::Container* container = engine.sceneContexts().containerOf(scene);
    if (!container) continue;
    game = container->TryResolve<Game::GameSystem>();
    drawer = container->TryResolve<Game::SplineDrawer>();
    trains = container->TryResolve<Game::TrainSystem>();
  }

  // The stage scenes loaded, in load order.
  for (int i = 0; i < scenes.sceneCount(); ++i) {
    const engine::Scene& scene = scenes.sceneAt(i);
    if (!scene.isLoaded() || !scene.findRootWithTag(TagsConstant::Stage)) continue;
    out += "stage " + scene.name() + '\n';
  }
  const FiniteStateMachine::State* state = game ? game->CurrentState() : nullptr;
  out += "state " + (state ? state->Name() : std::string("none")) + '\n';
  engine::EngineContext& context = engine.context();
  out += "progress " +
         (context.hasPreferences()
              ? StageProgressInfoRepository::GetOrCreate(context.preferences())->ToJson().dump()
              : std::string("none")) +
         '\n';

  if (drawer) {
    out += "route ";
    out += drawer->Complete() ? "complete" : "open";
    out += ' ' + std::to_string(drawer->LinePoints().size()) + '\n';
    for (const engine::Vec3& p : drawer->LinePoints()) {
      out += "  ";
      Put(out, p);
      out += '\n';
    }
  }
  if (trains)
    for (const Game::Train* train : trains->Trains())
      if (train) PutPose(out, "train", train->transform());
  // Cars are gathered from every loaded scene, not just the tagged stages, and stay grouped by
  // scene.
  for (int i = 0; i < scenes.sceneCount(); ++i) {
    const engine::Scene& scene = scenes.sceneAt(i);
    if (!scene.isLoaded()) continue;
    std::vector<Game::Car*> cars;
    ComponentsIn(scene, cars);
    for (const Game::Car* car : cars) PutPose(out, "car", car->transform());
  }
  StateDigest digest;
  // Hash before the move below, which gives the text away.
  digest.hash = Fnv1a64(out);
  digest.text = std::move(out);
  return digest;
}

}  // namespace railsketch
