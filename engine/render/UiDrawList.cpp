/*
 * Records UI items in call order for the renderer to read at the end of the frame. Texts and image
 * names are copied into one character buffer, and items refer to them by offset and length, so a
 * caller's string need not outlive the call.
 */
#include "engine/render/UiDrawList.h"

#include <algorithm>

namespace engine::render {
UiDrawList::UiDrawList() {
  items_.reserve(256);
  chars_.reserve(4096);
}

UiDrawList::~UiDrawList() = default;

uint32_t UiDrawList::store(std::string_view text) {
  // An offset stays valid when a later append moves the buffer.
  const auto offset = static_cast<uint32_t>(chars_.size());
  chars_.append(text);
  return offset;
}

void UiDrawList::addRect(const Rect& rect, const Color& color, float cornerRadius) {
  if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
  // A 100 x 40 rectangle asked for radius 30 gets 20.
  const float r = std::clamp(cornerRadius, 0.0f, std::min(rect.width, rect.height) * 0.5f);
  items_.push_back({Kind::Rect, HAlign::Left, VAlign::Top, rect, color, r, 0, 0});
}

void UiDrawList::addText(std::string_view text, const Rect& rect, const Color& color,
                         float pixelSize, HAlign hAlign, VAlign vAlign) {
  // An empty rect is accepted here, unlike for rectangles and images.
  if (text.empty() || pixelSize <= 0 || color.a <= 0) return;
  const uint32_t offset = store(text);
  items_.push_back({Kind::Text, hAlign, vAlign, rect, color, pixelSize, offset,
                    static_cast<uint32_t>(text.size())});
}

void UiDrawList::addImage(const Rect& rect, std::string_view textureName, const Color& color) {
  if (rect.width <= 0 || rect.height <= 0 || textureName.empty() || color.a <= 0) return;
  const uint32_t offset = store(textureName);
  items_.push_back({Kind::Image, HAlign::Left, VAlign::Top, rect, color, 0, offset,
                    static_cast<uint32_t>(textureName.size())});
}

void UiDrawList::clear() {
  // Both go together, since items index into chars_.
  items_.clear();
  chars_.clear();
}

}  // namespace engine::render
