#pragma once
// Draws a UiDrawList with GL ES: every item becomes a quad in one vertex buffer, drawn in
// submission order in as few draw calls as the textures allow (rectangles need none, so
// they never split a batch). Text is laid out here: lines break at '\n' and between words
// that would overflow the rectangle, then each line is aligned as asked.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"

namespace engine::render {

class GlUiPainter {
 public:
  // Throws std::runtime_error when the UI shader does not build.
  GlUiPainter(const std::string& fontFile, std::filesystem::path textureFolder);
  ~GlUiPainter();

  // Draws into the bound framebuffer of the given size and adds its work to `stats`.
  void draw(const UiDrawList& list, int screenWidth, int screenHeight, FrameStats& stats);

  GlyphAtlas& atlas() { return atlas_; }

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t color[4];
    float params[4];
  };
  struct Batch {
    GLuint texture;
    GLint first;
    GLsizei count;
  };
  void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            const Color& color, float hw, float hh, float radius, float mode, GLuint texture);
  void text(const UiDrawList::Item& item, std::string_view text);
  GLuint imageTexture(std::string_view name);

  GlyphAtlas atlas_;
  std::unique_ptr<gl::Program> program_;
  gl::VertexArray vao_;
  gl::Buffer vbo_;
  gl::Texture white_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  struct LineSpan {
    size_t begin, end;
    int width;
  };
  std::vector<LineSpan> lines_;
  struct NamedTexture {
    std::string name;
    gl::Texture texture;  // empty when the file could not be read (reported once)
  };
  std::filesystem::path textureFolder_;
  std::vector<NamedTexture> textures_;
};

}  // namespace engine::render
