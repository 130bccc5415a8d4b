#pragma once
// The OpenGL ES 3.0 renderer of a window run.
//
// Per camera, draws are sorted: opaque ones by shader, then material, then mesh (so each
// material is bound once per camera), then transparent ones far to near. The GPU copies of
// meshes live here, keyed by the mesh's object slot and checked against its generation and
// version, so a changed mesh is uploaded again before its next draw and a destroyed one is
// released at once. Every per-frame list keeps its capacity, so a steady frame allocates
// nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlUiPainter.h"
#include "engine/render/Renderer.h"

namespace engine {
class Camera;
class Drawable;
namespace platform {
class Window;
}
}  // namespace engine

namespace engine::render {

class GlRenderer final : public Renderer {
 public:
  // Throws std::runtime_error when a shader the renderer cannot do without fails to build.
  GlRenderer(platform::Window& window, const std::string& fontFile);
  ~GlRenderer() override;

  bool supportsImageEffects() const override;
  bool isShaderSupported(Shader shader) const override;
  void renderCameras() override;
  void finishFrame(const UiDrawList& ui) override;
  void forgetMesh(const Mesh& mesh) override;

 private:
  enum ProgramIndex { kLit, kUnlit, kFade, kTint, kProgramCount };
  struct GpuMesh {
    uint32_t generation = 0;
    uint64_t version = 0;
    gl::VertexArray vao;
    gl::Buffer vertices;
    gl::Buffer indices;
    GLsizei indexCount = 0;
  };
  struct DrawItem {
    int program;
    bool transparent;
    float depth;
    const Material* material;
    uint32_t mesh;    // slot in meshes_
    uint32_t matrix;  // index into matrices_
    uint32_t order;
  };
  struct Target {
    gl::Framebuffer fbo;
    gl::Texture color;
    gl::Renderbuffer depth;
    int width = 0, height = 0;
  };
  struct Vertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
  };

  // Uploads the mesh if its GPU copy is missing or stale; returns its slot in meshes_.
  uint32_t upload(const Mesh& mesh);
  void renderCamera(Camera& camera);
  void drawScene(const Camera& camera);
  void drawPasses(Camera& camera);
  void ensureTarget(Target& t, int width, int height, bool withDepth);
  int surfaceProgram(const Material& m) const;

  platform::Window& window_;
  GLuint defaultFramebuffer_ = 0;
  int width_ = 0, height_ = 0;
  std::unique_ptr<gl::Program> programs_[kProgramCount];
  std::unique_ptr<GlUiPainter> ui_;
  gl::VertexArray emptyVao_;
  Target targets_[2];
  std::vector<GpuMesh> meshes_;  // by object slot
  std::vector<DrawItem> items_;
  std::vector<Mat4> matrices_;
  std::vector<Camera*> cameras_;
  std::vector<Vertex> vertexScratch_;
  bool glErrorReported_ = false;
};

}  // namespace engine::render
