#pragma once
// Screen-space drawing for the UI layer: an immediate list, filled anew every frame and drawn
// after every camera and its post-render passes, in submission order (later items cover
// earlier ones). Rectangles are in pixels with the origin at the bottom-left of the screen.
//
// Fill it before the frame's PostRender phase (LateUpdate or a Render hook); the renderer
// draws and empties it there. Text is set in DejaVu Sans Bold through a glyph atlas that
// only changes when new glyphs appear, so unchanged text costs no texture work. In steady
// state adding items allocates nothing (the list keeps its capacity). The headless run's
// null renderer empties the list without drawing. Each engine's render system owns one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

class UiDrawList {
 public:
  UiDrawList();
  ~UiDrawList();
  UiDrawList(const UiDrawList&) = delete;
  UiDrawList& operator=(const UiDrawList&) = delete;

  // A filled rectangle with corners rounded by `cornerRadius` pixels (clamped to half the
  // shorter side).
  void addRect(const Rect& rect, const Color& color, float cornerRadius = 0);
  // Text of `pixelSize` pixels (font size), aligned inside `rect`; lines break at '\n' and,
  // when the rect has a width, between words that would overflow it. UTF-8.
  void addText(std::string_view text, const Rect& rect, const Color& color, float pixelSize,
               HAlign hAlign = HAlign::Center, VAlign vAlign = VAlign::Middle);
  // The PNG <content>/textures/<textureName>.png stretched over `rect`, tinted by `color`.
  void addImage(const Rect& rect, std::string_view textureName, const Color& color = {});

  enum class Kind : uint8_t { Rect, Text, Image };
  struct Item {
    Kind kind;
    HAlign hAlign;
    VAlign vAlign;
    Rect rect;
    Color color;
    float size;  // corner radius (Rect) or pixel size (Text)
    uint32_t textOffset;
    uint32_t textLength;  // text (Text) or texture name (Image)
  };
  const std::vector<Item>& items() const { return items_; }
  std::string_view text(const Item& item) const {
    return std::string_view(chars_).substr(item.textOffset, item.textLength);
  }
  bool empty() const { return items_.empty(); }
  void clear();

 private:
  uint32_t store(std::string_view text);
  std::vector<Item> items_;
  std::string chars_;
};

}  // namespace engine::render
