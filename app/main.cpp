#include <cstdio>

#include "engine/loop/Engine.h"

int main() {
  engine::Engine engine;
  engine.runFrames(10);
  std::puts("ok");
  return 0;
}
