/*
 * Defines the base renderer's defaulted constructor and destructor out of line.
 */
#include "engine/render/Renderer.h"

namespace engine::render {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

}  // namespace engine::render
