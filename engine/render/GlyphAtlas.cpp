/*
 * Rasterises glyphs on demand and packs them left to right, row by row, into one texture. A lookup
 * clamps the size and searches the cache; on a miss it opens the font if needed, renders the
 * glyph, copies its alpha into the texture and stores its rectangle. Lookups share the packing
 * cursor, the row height and the full flag, and beginFrame empties an atlas that filled up.
 * Construction and uploads call GL, so they need a current context.
 */
#include "engine/render/GlyphAtlas.h"

#include <SDL2/SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine::render {

GlyphAtlas::GlyphAtlas(std::string fontFile, int textureSize)
    : fontFile_(std::move(fontFile)), size_(textureSize) {
  // Failure here is not fatal: ttfStarted_ stays false, font then yields null, and lookups report
  // no glyph.
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    spdlog::error("text: cannot start SDL_ttf: {}", TTF_GetError());
  }
  glyphs_.reserve(512);
  texture_ = gl::MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture_.id());
  std::vector<uint8_t> zero(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() {
  // Fonts have to close before TTF_Quit. Entries can be null because failed opens are stored as
  // well.
  for (auto& [size, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

int GlyphAtlas::ClampSize(int pixelSize) {
  return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

TTF_Font* GlyphAtlas::font(int pixelSize) {
  for (auto& [size, f] : fonts_)
    if (size == pixelSize) return f;
  TTF_Font* f = ttfStarted_ ? TTF_OpenFont(fontFile_.c_str(), pixelSize) : nullptr;
  if (f) {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  } else if (!fontMissingReported_) {
    // One flag serves all sizes, so a missing file is logged once and not once per size.
    fontMissingReported_ = true;
    spdlog::error("text: cannot open the font {}: {}; text is not drawn", fontFile_,
                  TTF_GetError());
  }
  fonts_.emplace_back(pixelSize, f);  // a failure is remembered too, so it is tried once
  return f;
}

bool GlyphAtlas::metrics(int pixelSize, Metrics& out) {
  TTF_Font* f = font(ClampSize(pixelSize));
  if (!f) return false;
  out.height = TTF_FontHeight(f);
  out.lineSkip = TTF_FontLineSkip(f);
  return true;
}

int GlyphAtlas::kerning(int pixelSize, uint32_t previous, uint32_t codepoint) {
  TTF_Font* f = font(ClampSize(pixelSize));
  return f ? TTF_GetFontKerningSizeGlyphs32(f, previous, codepoint) : 0;
}

void GlyphAtlas::beginFrame() {
  // Emptying waits for a frame start because texture rectangles handed out during a frame would
  // otherwise be overwritten while still in use.
  if (!full_) return;
  spdlog::warn("text: the glyph atlas ({}x{}) was full; starting it again", size_, size_);
  reset();
}

void GlyphAtlas::reset() {
  // This invalidates the Glyph pointers returned so far and also forgets which code points were
  // missing.
  glyphs_.clear();
  cursorX_ = cursorY_ = 1;
  rowHeight_ = 0;
  full_ = false;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(int pixelSize, uint32_t codepoint) {
  pixelSize = ClampSize(pixelSize);
  // Size 16 with code point 65 gives 16 * 2^32 + 65 = 68719476801, so sizes never share an entry.
  const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
  if (auto it = glyphs_.find(key); it != glyphs_.end())
    return it->second.advance >= 0 ? &it->second : nullptr;
  // Tested after the cache lookup, so glyphs already stored keep drawing while the atlas is full.
  if (full_) return nullptr;
  TTF_Font* f = font(pixelSize);
  if (!f) return nullptr;

  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (!TTF_GlyphIsProvided32(f, codepoint) ||
      TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) {
    g.advance = -1;  // remembered as missing
    glyphs_.emplace(key, g);
    return nullptr;
  }
  g.advance = advance;
  g.left = std::min(0, minx);
  ++rasterised_;
  SDL_Surface* surface = TTF_RenderGlyph32_Blended(f, codepoint, SDL_Color{255, 255, 255, 255});
  if (surface && surface->w > 0 && surface->h > 0) {
    const int w = surface->w, h = surface->h;
    // With size_ 1024, cursorX_ 1000 and w 30, 1031 exceeds 1024, so the glyph opens a new row;
    // from cursorY_ 1 and rowHeight_ 20 that row starts at 22.
    if (cursorX_ + w + 1 > size_) {
      cursorX_ = 1;
      cursorY_ += rowHeight_ + 1;
      rowHeight_ = 0;
    }
    // The width test catches a glyph too wide even for a fresh row. Nothing is cached here, so the
    // glyph is tried again after the reset.
    if (cursorY_ + h + 1 > size_ || w + 2 > size_) {
      full_ = true;
      SDL_FreeSurface(surface);
      return nullptr;
    }
    // The blended surface is 32-bit with alpha; the atlas keeps only the alpha.
    scratch_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_LockSurface(surface);
    const SDL_PixelFormat* fmt = surface->format;
    for (int y = 0; y < h; ++y) {
      // Rows are stepped by pitch, in bytes, since it may exceed w * 4.
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                            static_cast<ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < w; ++x)
        scratch_[static_cast<size_t>(y * w + x)] =
            static_cast<uint8_t>((row[x] & fmt->Amask) >> fmt->Ashift);
    }
    SDL_UnlockSurface(surface);
    glBindTexture(GL_TEXTURE_2D, texture_.id());
    // scratch_ rows are tightly packed; with GL's default alignment of 4, a width of 5 would be
    // read as 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, cursorX_, cursorY_, w, h, GL_RED, GL_UNSIGNED_BYTE,
                    scratch_.data());
    const float s = static_cast<float>(size_);
    g.u0 = static_cast<float>(cursorX_) / s;
    g.v0 = static_cast<float>(cursorY_) / s;
    g.u1 = static_cast<float>(cursorX_ + w) / s;
    g.v1 = static_cast<float>(cursorY_ + h) / s;
    g.width = w;
    g.height = h;
    cursorX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
  }
  if (surface) SDL_FreeSurface(surface);
  // A glyph without pixels is cached too, with zero width but a real advance, so the pen still
  // moves. Map entries keep their address when others are added.
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace engine::render
