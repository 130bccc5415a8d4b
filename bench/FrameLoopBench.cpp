// Cost of the engine's own frame bookkeeping: lifecycle dispatch over many components, and
// creating and destroying objects. The game's frames add their systems on top of this.
#include <benchmark/benchmark.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"

namespace {

class Spinner : public engine::Component {
 protected:
  void Update() override { transform().setLocalEulerAngles({0, angle_ += 1.0f, 0}); }
  void FixedUpdate() override { ++steps_; }

 private:
  float angle_ = 0;
  int steps_ = 0;
};

void BM_FrameWithComponents(benchmark::State& state) {
  engine::Engine engine;
  engine.scenes().createScene("Bench");
  for (int i = 0; i < state.range(0); ++i)
    engine::GameObject::Create(engine.context(), "o").addComponent<Spinner>();
  engine.runFrame();
  for (auto _ : state) engine.runFrame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithComponents)->Arg(100)->Arg(1000);

void BM_CreateAndDestroyObject(benchmark::State& state) {
  engine::Engine engine;
  engine.scenes().createScene("Bench");
  for (auto _ : state) {
    engine::GameObject& go = engine::GameObject::Create(engine.context(), "o");
    go.addComponent<Spinner>();
    engine::GameObject::Destroy(&go);
    engine.runFrame();
  }
}
BENCHMARK(BM_CreateAndDestroyObject);

}  // namespace
