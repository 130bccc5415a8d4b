/*
 * Turns a frame's UI list into one array of triangles and draws it, blended, over the framebuffer
 * bound at the time. The work runs in two halves: first each item becomes quads in a CPU array,
 * with glyphs and images looked up on the way, then the array is uploaded once and drawn batch by
 * batch. Each vertex carries its own drawing mode, so rectangles can share a batch with glyphs or
 * an image, and a batch ends only where a second texture is needed. Batches follow list order, so
 * later items paint over earlier ones.
 */
#include "engine/render/GlUiPainter.h"

#include <spdlog/spdlog.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/content/Resources.h"
#include "engine/render/GlShaders.h"

namespace engine::render {
namespace {

// Decodes one UTF-8 sequence at `i` and moves past it; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  // The caller must keep `i` below s.size(); every path then moves `i` on by at least one byte, so
  // loops over a string end.
  const auto c0 = static_cast<unsigned char>(s[i]);
  if (c0 < 0x80) {
    ++i;
    return c0;
  }
  // The lead byte's high bits give the number of bytes that follow: 110 one, 1110 two, 11110
  // three. A stray continuation byte gives 0 and counts as malformed, as does a sequence cut off
  // by the end of the string.
  const size_t extra = (c0 >> 5) == 0x6 ? 1 : (c0 >> 4) == 0xE ? 2 : (c0 >> 3) == 0x1E ? 3 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits. For C3 A9, 0xC3 & 0x1F is 3, then (3 << 6) | 0x29
  // gives 0xE9.
  uint32_t cp = c0 & (0x3Fu >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a good character right after a broken sequence is still
      // read.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  i += extra + 1;
  return cp;
}

uint8_t Channel(float v) {
  // Clamped before the cast, since a value above 1 would not fit in a byte; 0.5 becomes 128.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

GlUiPainter::GlUiPainter(const std::string& fontFile, std::filesystem::path textureFolder)
    : atlas_(fontFile), textureFolder_(std::move(textureFolder)) {
  std::string log;
  program_ = gl::Program::Build("ui", shaders::kUiVertex, shaders::kUiFragment, &log);
  if (!program_) throw std::runtime_error("the UI shader does not build: " + log);
  vao_ = gl::MakeVertexArray();
  vbo_ = gl::MakeBuffer();
  glBindVertexArray(vao_.id());
  // Bound before the attribute pointers are set, because each of those calls records the current
  // array buffer in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, params)));
  glBindVertexArray(0);

  white_ = gl::MakeTexture();
  const uint8_t white[4] = {255, 255, 255, 255};
  glBindTexture(GL_TEXTURE_2D, white_.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps; with a single level the texture would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  vertices_.reserve(6 * 1024);
  batches_.reserve(64);
  lines_.reserve(32);
}

GlUiPainter::~GlUiPainter() = default;

// (u0, v0) belongs to the top-left corner (x0, y1), since y runs up the screen. Texture 0 means
// the quad needs none.
void GlUiPainter::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                       float v1, const Color& color, float hw, float hh, float radius, float mode,
                       GLuint texture) {
  // A rectangle draws with whatever texture is bound, so it joins the current batch.
  if (batches_.empty() ||
      (texture != 0 && batches_.back().texture != 0 && batches_.back().texture != texture)) {
    batches_.push_back({texture, static_cast<GLint>(vertices_.size()), 0});
  } else if (texture != 0 && batches_.back().texture == 0) {
    // A batch begun by rectangles takes the first real texture that comes along. Rectangle, text,
    // rectangle, image thus makes two batches: the first three with the atlas, then the image.
    batches_.back().texture = texture;
  }
  const Vertex base{0,
                    0,
                    0,
                    0,
                    {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)},
                    {hw, hh, radius, mode}};
  auto at = [&](float x, float y, float u, float v) {
    Vertex vx = base;
    vx.x = x;
    vx.y = y;
    vx.u = u;
    vx.v = v;
    vertices_.push_back(vx);
  };
  // Two clockwise triangles (the UI draws with culling off, so winding does not matter).
  at(x0, y1, u0, v0);
  at(x1, y1, u1, v0);
  at(x1, y0, u1, v1);
  at(x0, y1, u0, v0);
  at(x1, y0, u1, v1);
  at(x0, y0, u0, v1);
  batches_.back().count += 6;
}

// Works in two passes: the first measures and records the lines, the second places glyphs. Both
// must add up advances and kerning alike, or right-aligned and centred lines would be misplaced.
void GlUiPainter::text(const UiDrawList::Item& item, std::string_view s) {
  const int px = GlyphAtlas::ClampSize(static_cast<int>(std::lround(item.size)));
  GlyphAtlas::Metrics m;
  if (!atlas_.metrics(px, m)) return;

  // Break into lines: at '\n', and at the last space before a word that would overflow.
  lines_.clear();
  // A width of 0 or less turns wrapping off.
  const float maxWidth = item.rect.width;
  size_t lineBegin = 0, lastSpace = std::string_view::npos;
  int width = 0, widthAtSpace = 0;
  uint32_t previous = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    const uint32_t cp = NextCodepoint(s, i);
    if (cp == '\n') {
      lines_.push_back({lineBegin, at, width});
      lineBegin = i;
      lastSpace = std::string_view::npos;
      width = 0;
      previous = 0;
      continue;
    }
    const GlyphAtlas::Glyph* g = atlas_.glyph(px, cp);
    const int advance = (g ? g->advance : 0) + (previous ? atlas_.kerning(px, previous, cp) : 0);
    if (cp == ' ') {
      lastSpace = at;
      // The width before the space, so a space at a break does not shift the line's alignment.
      widthAtSpace = width;
    } else if (maxWidth > 0 && static_cast<float>(width + advance) > maxWidth &&
               lastSpace != std::string_view::npos && lastSpace > lineBegin) {
      // With 10-pixel glyphs, no kerning and a width of 45, "aa bb" reaches 50 at the last b: the
      // line "aa" is stored with width 20 and the next starts at the first b. A word with no space
      // before it on its line runs over the edge instead.
      lines_.push_back({lineBegin, lastSpace, widthAtSpace});
      lineBegin = lastSpace + 1;
      lastSpace = std::string_view::npos;
      // Measure again what moved to the new line.
      width = 0;
      previous = 0;
      for (size_t j = lineBegin; j < at;) {
        const uint32_t c = NextCodepoint(s, j);
        const GlyphAtlas::Glyph* gj = atlas_.glyph(px, c);
        width += (gj ? gj->advance : 0) + (previous ? atlas_.kerning(px, previous, c) : 0);
        previous = c;
      }
      const int kern = previous ? atlas_.kerning(px, previous, cp) : 0;
      width += (g ? g->advance : 0) + kern;
      previous = cp;
      continue;
    }
    width += advance;
    previous = cp;
  }
  lines_.push_back({lineBegin, s.size(), width});

  // Three lines with a skip of 20 and a height of 18 make 2 * 20 + 18 = 58.
  const float total =
      static_cast<float>((static_cast<int>(lines_.size()) - 1) * m.lineSkip + m.height);
  const Rect& r = item.rect;
  float top = item.vAlign == VAlign::Top      ? r.y + r.height
              : item.vAlign == VAlign::Bottom ? r.y + total
                                              : r.y + r.height * 0.5f + total * 0.5f;
  top = std::round(top);
  for (const LineSpan& line : lines_) {
    float pen = item.hAlign == HAlign::Left ? r.x
                : item.hAlign == HAlign::Right
                    ? r.x + r.width - static_cast<float>(line.width)
                    : r.x + (r.width - static_cast<float>(line.width)) * 0.5f;
    pen = std::round(pen);
    previous = 0;
    for (size_t i = line.begin; i < line.end;) {
      const uint32_t cp = NextCodepoint(s, i);
      if (previous) pen += static_cast<float>(atlas_.kerning(px, previous, cp));
      previous = cp;
      const GlyphAtlas::Glyph* g = atlas_.glyph(px, cp);
      if (!g) continue;
      if (g->width > 0 && g->height > 0) {
        const float x0 = pen + static_cast<float>(g->left);
        // Every quad hangs from the line's top, so a glyph's vertical place within the line has to
        // come from its bitmap.
        quad(x0, top - static_cast<float>(g->height), x0 + static_cast<float>(g->width), top, g->u0,
             g->v0, g->u1, g->v1, item.color, 0, 0, 0, 1, atlas_.texture());
      }
      pen += static_cast<float>(g->advance);
    }
    top -= static_cast<float>(m.lineSkip);
  }
}

// Failures are cached too: an unreadable image is stored with an empty texture, so it is warned
// about once and not read again each frame.
GLuint GlUiPainter::imageTexture(std::string_view name) {
  for (const NamedTexture& t : textures_)
    if (t.name == name) return t.texture.id();
  NamedTexture entry{std::string(name), {}};
  const std::string safe(name);
  const std::filesystem::path file = textureFolder_ / (safe + ".png");
  int w = 0, h = 0, channels = 0;
  // A name that fails the check is never opened. The 4 asks for RGBA whatever the file holds,
  // matching the upload below.
  stbi_uc* pixels =
      Resources::IsSafeName(safe) ? stbi_load(file.c_str(), &w, &h, &channels, 4) : nullptr;
  if (!pixels) {
    spdlog::warn("ui: cannot read the texture {}: {}", file.string(),
                 Resources::IsSafeName(safe) ? stbi_failure_reason() : "not a valid texture name");
  } else {
    // Image rows run top-down; UI quads put v = 0 at the top, so no flip is needed.
    entry.texture = gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, entry.texture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Under the default repeat, linear filtering would blend the opposite edge into the border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stbi_image_free(pixels);
  }
  textures_.push_back(std::move(entry));
  return textures_.back().texture.id();
}

void GlUiPainter::draw(const UiDrawList& list, int screenWidth, int screenHeight,
                       FrameStats& stats) {
  atlas_.beginFrame();
  vertices_.clear();
  batches_.clear();
  for (const UiDrawList::Item& item : list.items()) {
    const Rect& r = item.rect;
    switch (item.kind) {
      case UiDrawList::Kind::Rect: {
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        // The texture coordinates run from (-hw, hh) to (hw, -hh), so each fragment gets its
        // offset from the centre; a 100 x 40 rectangle spans -50..50 and -20..20.
        quad(r.x, r.y, r.x + r.width, r.y + r.height, -hw, hh, hw, -hh, item.color, hw, hh,
             item.size, 0, 0);
        break;
      }
      case UiDrawList::Kind::Text:
        text(item, list.text(item));
        break;
      case UiDrawList::Kind::Image:
        if (const GLuint tex = imageTexture(list.text(item)))
          quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, item.color, 0, 0, 0, 2, tex);
        break;
    }
  }
  // Taken before the early return, so glyphs rasterised in a frame that draws nothing still count.
  stats.glyphsRasterised += atlas_.takeRasterisedCount();
  if (vertices_.empty()) return;

  glViewport(0, 0, screenWidth, screenHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that an opaque target stays opaque: 0.5 over 1 gives 0.5 +
  // 0.5 = 1, where SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_->id());
  glUniform2f(program_->uniforms().screen, static_cast<float>(screenWidth),
              static_cast<float>(screenHeight));
  glUniform1i(program_->uniforms().image, 0);
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const Batch& b : batches_) {
    // Building the quads may have bound other textures, so each batch binds its own; one made of
    // rectangles alone gets the white texel.
    glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : white_.id());
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  stats.uiDrawCalls += static_cast<int>(batches_.size());
}

}  // namespace engine::render
