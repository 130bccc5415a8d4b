#pragma once
// The OpenGL ES 3.0 renderer of a window run.
//
// Per camera, draws are sorted: opaque ones by shader, then size (small objects before the
// large surfaces under them, and those highest first), then material (by its creation
// number, never its address, so the order is the same every run), then mesh, so each
// material is bound once per camera; then transparent ones far to near. Orthographic
// cameras skip objects wholly outside their view. The GPU copies of meshes live here, keyed
// by the mesh's object slot and checked against its generation and version, so a changed
// mesh is uploaded again before its next draw and a destroyed one is released before the
// next frame draws.
// Every per-frame list keeps its capacity, so a steady frame allocates nothing.
//
// Cameras draw into a multisampled image (4 samples where the driver has them), resolved
// into a picture of ours and copied onto the screen before the UI, so edges are smooth in a
// window, offscreen and in captures alike. When the scene's light has shadows, each camera
// first draws the casters' depth from the light into a shadow map fitted to the part of the
// ground the camera sees (snapped to whole texels, so shadows hold still while the camera
// moves). Post-render passes that would leave the image as it is (a fade at 0) are skipped.
//
// The picture is kept between frames. While the cameras, the light and the screen stay as
// they were and no pass is drawn, a frame draws again only the rectangle where something
// changed: each object's look (mesh, material, matrix) is compared with the last frame's,
// and a changed, new or gone object marks where it is and was, with the ground its shadow
// reaches. Only the casters whose shadows reach that rectangle go into the shadow map. A
// still camera over a moving train thus redraws the train's surroundings only, and the
// picture is the same as a full redraw would give (tests compare the two).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlUiPainter.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {
class Camera;
class Drawable;
class Mesh;
namespace platform {
class Window;
}
}  // namespace engine

namespace engine::render {

class GlRenderer final : public Renderer {
 public:
  // Throws std::runtime_error when a shader the renderer cannot do without fails to build.
  GlRenderer(platform::Window& window, const std::string& fontFile,
             const std::filesystem::path& textureFolder);
  ~GlRenderer() override;

  bool supportsImageEffects() const override;
  bool isShaderSupported(Shader shader) const override;
  void renderCameras() override;
  void finishFrame(const UiDrawList& ui) override;

 private:
  enum ProgramIndex { kLit, kLitShadowed, kUnlit, kDepth, kFade, kTint, kProgramCount };
  struct GpuMesh {
    uint32_t generation = 0;
    uint64_t version = 0;
    gl::VertexArray vao;
    gl::Buffer vertices;
    gl::Buffer indices;
    GLsizei indexCount = 0;
    // What the buffers hold room for, in vertices and indices: a mesh edited at its end
    // is re-uploaded from there into them while it fits.
    size_t vertexCapacity = 0;
    size_t indexCapacity = 0;
  };
  // Pixels [x0, x1) x [y0, y1) of the screen, origin bottom-left.
  struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool overlaps(const PixelRect& o) const {
      return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    void add(const PixelRect& o);
    int area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
  };
  // The parts of the screen a frame draws again: a few disjoint rectangles, so that
  // changes in far corners do not redraw everything between them.
  struct ChangedAreas {
    static constexpr int kMax = 8;
    PixelRect rects[kMax];
    int count = 0;
    void add(PixelRect r);
    int pixels() const;
    bool overlaps(const PixelRect& r) const;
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
    float top;                  // the height of the top of its box in the world
    Vec3 boundsMin, boundsMax;  // the mesh's box, in its own space
    PixelRect screen;           // where it shows (orthographic views only)
    PixelRect map;              // the shadow-map texels its depth covers (casters only)
  };
  // What decides an item's pixels, kept from one frame to the next to find what changed.
  struct ItemState {
    uint32_t generation = 0;  // of the drawable's render-list id; 0: nothing drawn
    Mat4 model;
    uint64_t meshVersion;
    uint64_t materialSerial;
    uint64_t materialVersion;
    uint32_t mesh;
    uint32_t meshGeneration;
    int program;
    bool casts;
    Vec3 boundsMin, boundsMax;
    bool sameLook(const ItemState& o) const;
  };
  // The scene's light as drawn.
  struct LightSetting {
    Vec3 direction{0, -1, 0}, color{0}, ambient{1}, groundAmbient{1};
    float shadowStrength = 0;
    bool shadows = false;
    bool operator==(const LightSetting&) const = default;
  };
  struct ShadowFit {
    Mat4 lightViewProjection{1};  // world to clip space of the light
    Mat4 lookup{1};               // world to map coordinates (0..1) with the depth bias
    float texelWorld = 0;         // world units per texel
    bool active = false;
    bool operator==(const ShadowFit&) const = default;
  };
  // The settings of a camera that touch every pixel it draws.
  struct ViewSetting {
    const Camera* camera = nullptr;
    Mat4 viewProjection{1};
    Vec3 position{0};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color clearColor;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 0;
    bool orthographic = false;
    bool operator==(const ViewSetting&) const = default;
  };
  // One camera's frame: what it draws, and what it drew the frame before.
  struct CameraView {
    ViewSetting setting, previousSetting;
    ShadowFit shadow, previousShadow;
    float unitX = 0, unitY = 0;  // clip units per world unit across and up the screen
    float floor = 0, previousFloor = 0;  // lowest receiver: where shadows end
    std::vector<DrawItem> items;
    std::vector<Mat4> matrices;
    std::vector<uint32_t> casters;  // indices into items
    std::vector<uint32_t> passes;   // the post-render passes that change the image
    std::vector<ItemState> states, previousStates;  // by render-list slot
    ChangedAreas mapAreas;  // texels of the shadow map to draw again
    int index = 0;          // in drawing order
  };
  struct MultisampleTarget {
    gl::Framebuffer fbo;
    gl::Renderbuffer color;
    gl::Renderbuffer depth;
    int width = 0, height = 0;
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
  // Frees the GPU copies of meshes destroyed since the last frame.
  void releaseGoneMeshes();

  // The frame's jobs, in order.
  void prepareView(CameraView& view, Camera& camera);
  void collectItems(CameraView& view, const Camera& camera);
  void fitShadowMap(CameraView& view, const Camera& camera);
  bool ensureShadowMap();
  // Where this frame's picture differs from the last one; the whole screen when it cannot
  // tell (a camera, the light or the screen changed, or a pass touched every pixel).
  ChangedAreas changedAreas();
  void addChanges(CameraView& view, ChangedAreas& areas) const;
  void renderCamera(Camera& camera, CameraView& view, const ChangedAreas& areas);
  void drawShadowMap(const CameraView& view);
  // The texels of the shadow map a caster's depth covers, from its box's corners in the world.
  PixelRect mapRect(const CameraView& view, const Vec3 (&corners)[8]) const;
  void drawScene(const CameraView& view, const PixelRect& area);
  void useProgram(int index, const CameraView& view);
  void useMaterial(gl::Program& program, const Material& m);
  void drawPasses(Camera& camera, const CameraView& view, GLuint output);
  void ensureMultisample();
  GLuint sceneFramebuffer() const;
  void resolveScene(const ChangedAreas& areas);
  // Copies the picture onto the screen where it may differ from what the screen shows.
  void showPicture(const UiDrawList& ui);
  void ensureTarget(Target& t, int width, int height, bool withDepth);
  // The picture's copy in the screen's format and row order, where the driver can make
  // one: copies from it onto the screen are plain memory copies.
  void chooseScreenImage();
  void ensureScreenImage();
  int surfaceProgram(const Material& m) const;

  // The screen rectangle of points in the world, each grown by `grow` world units; and of
  // an object's box with its shadow.
  PixelRect screenRect(const CameraView& view, const Vec3* points, int count,
                       float grow = 0) const;
  PixelRect reachRect(const CameraView& view, const Vec3 (&corners)[8], bool casts,
                      float floor) const;
  PixelRect wholeScreen() const { return {0, 0, width_, height_}; }
  ChangedAreas everything() const;

  platform::Window& window_;
  GLuint defaultFramebuffer_ = 0;
  int width_ = 0, height_ = 0;
  std::unique_ptr<gl::Program> programs_[kProgramCount];
  std::unique_ptr<GlUiPainter> ui_;
  gl::VertexArray emptyVao_;
  Target targets_[2];  // for pass chains
  Target picture_;     // the resolved scene, kept between frames
  Target screenImage_;  // the picture as the screen stores it, when that can be made
  bool screenImageCurrent_ = false;  // it holds the last frame's picture
  // glFramebufferParameteriMESA, to store an image top row first; null without it.
  using FramebufferParameteri = void (*)(GLenum, GLenum, GLint);
  FramebufferParameteri framebufferParameter_ = nullptr;
  MultisampleTarget multisample_;
  int samples_ = 0;  // 0: cameras draw straight to the screen
  gl::Framebuffer shadowFbo_;
  gl::Texture shadowDepth_;
  // The camera (by drawing order) whose whole shadow map the texture holds, or -1; its
  // next frame redraws only the texels of casters that changed.
  int shadowMapOf_ = -1;
  bool programReady_[kProgramCount] = {};  // per-camera uniforms set
  LightSetting light_, previousLight_;
  // The picture of the last frame is whole and free of passes: a frame may redraw only
  // what changed since.
  bool pictureReusable_ = false;
  // The screen keeps its pixels from one frame to the next (a pbuffer, or a window whose
  // swaps preserve): only the changed areas and the UI's need copying onto it again.
  bool screenKeeps_ = false;
  bool screenShowsPicture_ = false;  // the screen holds the last picture plus its UI
  ChangedAreas redrawn_;             // this frame's
  ChangedAreas lastUi_;              // where the last frame's UI was drawn
  int previousWidth_ = 0, previousHeight_ = 0;
  size_t previousViews_ = 0;
  std::vector<CameraView> views_;  // by camera in drawing order
  std::vector<GpuMesh> meshes_;    // by object slot
  std::vector<Camera*> cameras_;
  std::vector<Vertex> vertexScratch_;
  bool glErrorReported_ = false;
  uint64_t framesFinished_ = 0;
};

}  // namespace engine::render
