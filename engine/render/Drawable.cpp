#include "engine/render/Drawable.h"

#include "engine/core/GameObject.h"

namespace engine {
namespace {
std::vector<Drawable*>& list() {
  static std::vector<Drawable*> all;
  return all;
}
}  // namespace

Drawable::~Drawable() { unlist(); }

const std::vector<Drawable*>& Drawable::All() { return list(); }

Mat4 Drawable::drawMatrix() const { return transform().localToWorldMatrix(); }

void Drawable::OnEnable() {
  if (listIndex_ != kNotListed) return;
  listIndex_ = list().size();
  list().push_back(this);
}

void Drawable::OnDisable() { unlist(); }

void Drawable::unlist() {
  if (listIndex_ == kNotListed) return;
  // Order-keeping removal: the renderer's sort is stable on enable order, which keeps
  // equal-material draws in a fixed order frame after frame.
  auto& all = list();
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(listIndex_));
  for (size_t i = listIndex_; i < all.size(); ++i) all[i]->listIndex_ = i;
  listIndex_ = kNotListed;
}

}  // namespace engine
