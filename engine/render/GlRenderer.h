#pragma once
// The OpenGL ES 3.0 renderer of a window run.
//
// Per camera, draws are sorted: opaque ones by shader, then size (small objects before the
// large surfaces under them), then material (by its creation
// number, never its address, so the order is the same every run), then mesh, so each
// material is bound once per camera; then transparent ones far to near. Orthographic
// cameras skip objects wholly outside their view. The GPU copies of meshes live here, keyed
// by the mesh's object slot and checked against its generation and version, so a changed
// mesh is uploaded again before its next draw and a destroyed one is released at once.
// Every per-frame list keeps its capacity, so a steady frame allocates nothing.
//
// Cameras draw into a multisampled image (4 samples where the driver has them), resolved
// onto the screen before the UI, so edges are smooth in a window, offscreen and in
// captures alike. When the scene's light has shadows, each camera first draws the casters'
// depth from the light into a shadow map fitted to the part of the ground the camera sees
// (snapped to whole texels, so shadows hold still while the camera moves). Post-render
// passes that would leave the image as it is (a fade at 0) are skipped.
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
  enum ProgramIndex { kLit, kLitShadowed, kUnlit, kDepth, kFade, kTint, kProgramCount };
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
    bool casts;
    uint8_t sizeClass;  // opaque draws go small to large
    float depth;
    const Material* material;
    uint64_t materialKey;  // the material's serial
    uint32_t mesh;         // slot in meshes_
    uint32_t matrix;       // index into matrices_
    uint32_t order;
    Vec3 center;  // world bounding sphere
    float radius;
  };
  struct MultisampleTarget {
    gl::Framebuffer fbo;
    gl::Renderbuffer color;
    gl::Renderbuffer depth;
    int width = 0, height = 0;
  };
  struct ShadowMap {
    gl::Framebuffer fbo;
    gl::Texture depth;
    Mat4 lightViewProjection{1};  // world to clip space of the light
    Mat4 lookup{1};               // world to map coordinates (0..1) with the depth bias
    float texelWorld = 0;         // world units per texel
    bool active = false;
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
  void collectItems(const Camera& camera);
  void renderShadowMap(const Camera& camera);
  void drawScene(const Camera& camera);
  // Calls the enabled passes' beforeDraw and lists those that change the image.
  int preparePasses(Camera& camera);
  void drawPasses(Camera& camera, GLuint output);
  void ensureMultisample();
  GLuint sceneFramebuffer() const;
  void resolveScene();
  void ensureTarget(Target& t, int width, int height, bool withDepth);
  int surfaceProgram(const Material& m) const;

  platform::Window& window_;
  GLuint defaultFramebuffer_ = 0;
  int width_ = 0, height_ = 0;
  std::unique_ptr<gl::Program> programs_[kProgramCount];
  std::unique_ptr<GlUiPainter> ui_;
  gl::VertexArray emptyVao_;
  Target targets_[3];  // two for pass chains, one for a two-step resolve
  MultisampleTarget multisample_;
  int samples_ = 0;  // 0: cameras draw straight to the screen
  int resolveMode_ = 0;  // 0: not tried yet, 1: straight onto the screen, 2: via targets_[2]
  ShadowMap shadow_;
  std::vector<uint32_t> activePasses_;
  std::vector<GpuMesh> meshes_;  // by object slot
  std::vector<DrawItem> items_;
  std::vector<Mat4> matrices_;
  std::vector<Camera*> cameras_;
  std::vector<Vertex> vertexScratch_;
  std::vector<uint32_t> casters_;  // indices into items_
  bool glErrorReported_ = false;
};

}  // namespace engine::render
