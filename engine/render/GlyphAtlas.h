#pragma once
// Glyphs of one TrueType font, rasterised by SDL_ttf on first use into one single-channel
// texture, at any pixel size. A glyph is drawn into the texture once and reused every frame
// after, so text that does not change costs no texture work. When the texture is full the
// glyphs that do not fit are skipped for that frame and the atlas starts empty on the next
// (it says so in the log).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/GlObjects.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

class GlyphAtlas {
 public:
  static constexpr int kMinPixelSize = 4;
  static constexpr int kMaxPixelSize = 256;

  // A font that cannot be opened is reported once; every glyph then reads as missing.
  GlyphAtlas(std::string fontFile, int textureSize = 1024);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  struct Metrics {
    int height = 0;    // of a glyph cell
    int lineSkip = 0;  // from one baseline to the next
  };
  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the texture; v0 is the cell's top row
    int width = 0, height = 0;             // of the cell, pixels
    int left = 0;                          // cell's left edge relative to the pen
    int advance = 0;
  };

  // Metrics of the font at a pixel size (clamped to the supported range); false when the
  // font is unavailable.
  bool metrics(int pixelSize, Metrics& out);
  // The glyph of a code point, rasterised now if needed; nullptr when the font has none or
  // the texture is full.
  const Glyph* glyph(int pixelSize, uint32_t codepoint);
  int kerning(int pixelSize, uint32_t previous, uint32_t codepoint);

  // Starts a frame: empties the atlas if it ran out of room in the last one.
  void beginFrame();
  GLuint texture() const { return texture_.id(); }
  int glyphCount() const { return static_cast<int>(glyphs_.size()); }
  // Glyphs rasterised since the last call.
  int takeRasterisedCount() { return std::exchange(rasterised_, 0); }

  static int ClampSize(int pixelSize);

 private:
  TTF_Font* font(int pixelSize);
  void reset();

  std::string fontFile_;
  bool fontMissingReported_ = false;
  bool ttfStarted_ = false;
  std::vector<std::pair<int, TTF_Font*>> fonts_;
  std::unordered_map<uint64_t, Glyph> glyphs_;  // key: size << 32 | code point
  int size_;
  gl::Texture texture_;
  int cursorX_ = 1, cursorY_ = 1, rowHeight_ = 0;
  bool full_ = false;
  int rasterised_ = 0;
  std::vector<uint8_t> scratch_;
};

}  // namespace engine::render
