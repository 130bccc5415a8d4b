/*
 * Keeps a drawable in the render list from enabling to disabling or destruction; list_ is set only
 * while it is listed.
 */
#include "engine/render/Drawable.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Drawable::~Drawable() { unlist(); }

Mat4 Drawable::drawMatrix() const { return transform().localToWorldMatrix(); }

void Drawable::OnEnable() {
  if (list_ || !context().hasRender()) return;
  list_ = &context().render().list();
  id_ = list_->addDrawable(*this, *this);
}

void Drawable::OnDisable() { unlist(); }

void Drawable::unlist() {
  if (!list_) return;
  // Needs id_, so it comes before the reset.
  list_->removeDrawable(id_);
  leftRenderList();
}

void Drawable::leftRenderList() {
  list_ = nullptr;
  id_ = {};
}

}  // namespace engine
