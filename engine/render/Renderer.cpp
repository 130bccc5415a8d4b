#include "engine/render/Renderer.h"

#include <stdexcept>

namespace engine::render {
namespace {
Renderer* g_current = nullptr;
}  // namespace

Renderer::Renderer() {
  if (g_current) throw std::logic_error("a renderer already exists");
  g_current = this;
}

Renderer::~Renderer() { g_current = nullptr; }

Renderer* Renderer::current() { return g_current; }

bool SupportsImageEffects() { return g_current && g_current->supportsImageEffects(); }

}  // namespace engine::render
