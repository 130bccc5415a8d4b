#include "engine/render/GlRenderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <SDL2/SDL.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/UiDrawList.h"

namespace engine::render {
namespace {

uint8_t Channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void SetColor(GLint location, const Color& c) {
  if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

constexpr int kSamples = 4;
// From GL_EXT_texture_format_BGRA8888 and GL_MESA_framebuffer_flip_y.
constexpr GLenum kBgra = 0x80E1;
constexpr GLenum kFlipY = 0x8BBB;
constexpr int kShadowSize = 1024;
// The shadow map covers what the camera sees of the ground up to this height; receivers
// above it (rooftops) still get shadows, those beyond the map are lit.
constexpr float kShadowTop = 30.0f;
// Depth bias of receivers, in world units towards the light.
constexpr float kShadowBias = 0.15f;

// Where the segment a..b meets the plane y = h (clamped to the segment).
Vec3 AtHeight(const Vec3& a, const Vec3& b, float h) {
  const float dy = b.y - a.y;
  const float t = std::abs(dy) < 1e-6f ? 1.0f : std::clamp((h - a.y) / dy, 0.0f, 1.0f);
  return a + (b - a) * t;
}

// The corners of a mesh's box, placed in the world by its matrix.
void BoxCorners(const Mat4& model, const Vec3& lo, const Vec3& hi, Vec3 (&corners)[8]) {
  for (int i = 0; i < 8; ++i) {
    const Vec3 local((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    corners[i] = Vec3(model * glm::vec4(local, 1.0f));
  }
}

// Whether the screen's pixels survive a present. SDL's offscreen driver draws into a pbuffer,
// which a swap leaves alone; a window keeps them when its EGL surface can be asked to
// preserve them on swap. Elsewhere (GLX, no EGL) the screen is repainted every frame.
bool ScreenKeepsPixels() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "offscreen") return true;
  using Display = void*;
  using Surface = void*;
  using GetDisplay = Display (*)();
  using GetSurface = Surface (*)(int32_t);
  using SurfaceAttrib = unsigned (*)(Display, Surface, int32_t, int32_t);
  using QuerySurface = unsigned (*)(Display, Surface, int32_t, int32_t*);
  const auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
  const auto getSurface = reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
  const auto setAttrib = reinterpret_cast<SurfaceAttrib>(SDL_GL_GetProcAddress("eglSurfaceAttrib"));
  const auto query = reinterpret_cast<QuerySurface>(SDL_GL_GetProcAddress("eglQuerySurface"));
  if (!getDisplay || !getSurface || !setAttrib || !query) return false;
  constexpr int32_t kDraw = 0x3059, kSwapBehavior = 0x3093, kBufferPreserved = 0x3094;
  const Display display = getDisplay();
  const Surface surface = display ? getSurface(kDraw) : nullptr;
  if (!surface) return false;
  setAttrib(display, surface, kSwapBehavior, kBufferPreserved);
  int32_t behavior = 0;
  return query(display, surface, kSwapBehavior, &behavior) && behavior == kBufferPreserved;
}

// Whether the context offers the extension.
bool HasExtension(std::string_view name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* ext =
        reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && name == ext) return true;
  }
  return false;
}

}  // namespace

GlRenderer::GlRenderer(platform::Window& window, const std::string& fontFile,
                       const std::filesystem::path& textureFolder)
    : window_(window) {
  struct Source {
    ProgramIndex index;
    const char* name;
    const char* vertex;
    const char* fragment;
    bool required;
  };
  const std::string version = "#version 300 es\n";
  const std::string lit = version + "#define LIT\n";
  const std::string shadowed = lit + "#define RECEIVE_SHADOWS\n";
  const std::string unlitVertex = version + shaders::kSurfaceVertex;
  const std::string litVertex = lit + shaders::kSurfaceVertex;
  const std::string litFragment = lit + shaders::kLitFragment;
  const std::string shadowedVertex = shadowed + shaders::kSurfaceVertex;
  const std::string shadowedFragment = shadowed + shaders::kLitFragment;
  const std::string unlitFragment = version + shaders::kUnlitFragment;
  const Source sources[] = {
      {kLit, "lit", litVertex.c_str(), litFragment.c_str(), true},
      {kLitShadowed, "shadowed lit", shadowedVertex.c_str(), shadowedFragment.c_str(), false},
      {kUnlit, "unlit", unlitVertex.c_str(), unlitFragment.c_str(), true},
      {kDepth, "depth", shaders::kDepthVertex, shaders::kDepthFragment, false},
      {kFade, "fade", shaders::kFullScreenVertex, shaders::kFadeFragment, false},
      {kTint, "tint", shaders::kFullScreenVertex, shaders::kTintFragment, false},
  };
  for (const Source& s : sources) {
    std::string log;
    programs_[s.index] = gl::Program::Build(s.name, s.vertex, s.fragment, &log);
    if (programs_[s.index]) continue;
    if (s.required)
      throw std::runtime_error(std::string("the ") + s.name + " shader does not build: " + log);
    spdlog::error("render: the {} shader does not build, image effects are off: {}", s.name, log);
  }
  ui_ = std::make_unique<GlUiPainter>(fontFile, textureFolder);
  emptyVao_ = gl::MakeVertexArray();
  GLint fb = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
  defaultFramebuffer_ = static_cast<GLuint>(fb);
  cameras_.reserve(8);
  views_.reserve(8);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::min(maxSamples, kSamples);
  if (samples_ < 2) samples_ = 0;
  screenKeeps_ = ScreenKeepsPixels();
  chooseScreenImage();
  spdlog::info("render: {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::supportsImageEffects() const { return programs_[kFade] && programs_[kTint]; }

bool GlRenderer::isShaderSupported(Shader shader) const {
  switch (shader) {
    case Shader::Lit:
      return programs_[kLit] != nullptr;
    case Shader::Unlit:
      return programs_[kUnlit] != nullptr;
    case Shader::Fade:
      return programs_[kFade] != nullptr;
  }
  return false;
}

void GlRenderer::releaseGoneMeshes() {
  for (uint32_t slot = 0; slot < meshes_.size(); ++slot) {
    GpuMesh& g = meshes_[slot];
    if (g.vao && !Object::Lookup(slot, g.generation)) g = GpuMesh{};
  }
}

uint32_t GlRenderer::upload(const Mesh& mesh) {
  if (mesh.slot() >= meshes_.size()) meshes_.resize(mesh.slot() + 1);
  GpuMesh& g = meshes_[mesh.slot()];
  if (g.vao && g.generation == mesh.generation() && g.version == mesh.version()) return mesh.slot();
  const MeshData& d = mesh.data();
  // A copy of this mesh whose every later change is known and fits re-uploads only what
  // changed: the end of a growing rail, not the whole route.
  size_t firstVertex = 0, firstIndex = 0;
  const bool partial = g.vao && g.generation == mesh.generation() &&
                       mesh.changedSince(g.version, firstVertex, firstIndex) &&
                       d.positions.size() <= g.vertexCapacity &&
                       d.indices.size() <= g.indexCapacity;
  const bool changedBefore = g.vao && g.generation == mesh.generation();
  if (!g.vao) {
    // A slot that held another (destroyed) mesh keeps its buffers: they are refilled below.
    g.vao = gl::MakeVertexArray();
    g.vertices = gl::MakeBuffer();
    g.indices = gl::MakeBuffer();
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
  } else {
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
  }
  if (!partial) firstVertex = firstIndex = 0;
  vertexScratch_.resize(d.positions.size() - firstVertex);
  for (size_t i = firstVertex; i < d.positions.size(); ++i) {
    Vertex& v = vertexScratch_[i - firstVertex];
    const Vec3& p = d.positions[i];
    const Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3(0, 1, 0);
    const Color c = i < d.colors.size() ? d.colors[i] : Color{};
    v = {
        {p.x, p.y, p.z}, {n.x, n.y, n.z}, {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}};
  }
  if (partial) {
    if (!vertexScratch_.empty())
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstVertex * sizeof(Vertex)),
                      static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(Vertex)),
                      vertexScratch_.data());
    if (firstIndex < d.indices.size())
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(firstIndex * sizeof(uint32_t)),
                      static_cast<GLsizeiptr>((d.indices.size() - firstIndex) * sizeof(uint32_t)),
                      d.indices.data() + firstIndex);
  } else {
    // A mesh that changes after its first upload is likely to grow again: leave it room.
    const size_t vertexCapacity =
        changedBefore ? d.positions.size() + d.positions.size() / 2 : d.positions.size();
    const size_t indexCapacity =
        changedBefore ? d.indices.size() + d.indices.size() / 2 : d.indices.size();
    const bool room = vertexCapacity > d.positions.size();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity * sizeof(Vertex)),
                 room ? nullptr : vertexScratch_.data(), GL_DYNAMIC_DRAW);
    if (room)
      glBufferSubData(GL_ARRAY_BUFFER, 0,
                      static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(Vertex)),
                      vertexScratch_.data());
    const bool indexRoom = indexCapacity > d.indices.size();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity * sizeof(uint32_t)),
                 indexRoom ? nullptr : d.indices.data(), GL_DYNAMIC_DRAW);
    if (indexRoom)
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                      static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                      d.indices.data());
    g.vertexCapacity = vertexCapacity;
    g.indexCapacity = indexCapacity;
  }
  glBindVertexArray(0);
  g.generation = mesh.generation();
  g.version = mesh.version();
  g.indexCount = static_cast<GLsizei>(d.indices.size());
  ++stats_.meshUploads;
  stats_.meshUploadBytes += static_cast<int64_t>(
      vertexScratch_.size() * sizeof(Vertex) + (d.indices.size() - firstIndex) * sizeof(uint32_t));
  return mesh.slot();
}

void GlRenderer::ensureTarget(Target& t, int width, int height, bool withDepth) {
  if (t.fbo && t.width == width && t.height == height && (!withDepth || t.depth)) return;
  t = Target{};
  t.width = width;
  t.height = height;
  t.fbo = gl::MakeFramebuffer();
  t.color = gl::MakeTexture();
  glBindTexture(GL_TEXTURE_2D, t.color.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color.id(), 0);
  if (withDepth) {
    t.depth = gl::MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth.id());
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    spdlog::error("render: the offscreen image ({}x{}) is incomplete", width, height);
}

void GlRenderer::chooseScreenImage() {
  // Mesa stores a window's rows top first and an image's bottom first, so a copy from an
  // image onto the screen turns it over, which it does by drawing a textured quad; a copy
  // between the same format in the same row order is a memory copy, ten times cheaper. The
  // picture itself must keep the multisampled image's format (a resolve allows no other),
  // so where the driver can store an image the screen's way, the picture is mirrored into
  // one where it changed, and the screen is copied from that.
  if (!HasExtension("GL_MESA_framebuffer_flip_y") ||
      !HasExtension("GL_EXT_texture_format_BGRA8888"))
    return;
  framebufferParameter_ =
      reinterpret_cast<FramebufferParameteri>(SDL_GL_GetProcAddress("glFramebufferParameteriMESA"));
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  GLint screenFormat = 0;
  glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &screenFormat);
  if (screenFormat != static_cast<GLint>(kBgra)) framebufferParameter_ = nullptr;
}

void GlRenderer::ensureScreenImage() {
  Target& t = screenImage_;
  if (!framebufferParameter_ || (t.fbo && t.width == width_ && t.height == height_)) return;
  t = Target{};
  t.width = width_;
  t.height = height_;
  t.fbo = gl::MakeFramebuffer();
  t.color = gl::MakeTexture();
  glBindTexture(GL_TEXTURE_2D, t.color.id());
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(kBgra), width_, height_, 0, kBgra,
               GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color.id(), 0);
  framebufferParameter_(GL_FRAMEBUFFER, kFlipY, GL_TRUE);
  screenImageCurrent_ = false;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return;
  spdlog::warn("render: no image in the screen's layout; the picture is copied plainly");
  t = Target{};
  framebufferParameter_ = nullptr;
}

int GlRenderer::surfaceProgram(const Material& m) const {
  switch (m.shader()) {
    case Shader::Lit:
      return kLit;
    case Shader::Unlit:
      return kUnlit;
    case Shader::Fade:
      return -1;  // a pass shader, not for surfaces
  }
  return -1;
}

void GlRenderer::ensureMultisample() {
  MultisampleTarget& t = multisample_;
  if (samples_ == 0 || (t.fbo && t.width == width_ && t.height == height_)) return;
  t = MultisampleTarget{};
  t.width = width_;
  t.height = height_;
  t.fbo = gl::MakeFramebuffer();
  t.color = gl::MakeRenderbuffer();
  t.depth = gl::MakeRenderbuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.id());
  glBindRenderbuffer(GL_RENDERBUFFER, t.color.id());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color.id());
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth.id());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width_,
                                   height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth.id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    spdlog::warn("render: no {}x multisampled image ({}x{}); edges are not smoothed", samples_,
                 width_, height_);
    multisample_ = MultisampleTarget{};
    samples_ = 0;
  }
}

GLuint GlRenderer::sceneFramebuffer() const {
  return samples_ > 0 ? multisample_.fbo.id() : defaultFramebuffer_;
}

void GlRenderer::resolveScene(const ChangedAreas& areas) {
  if (samples_ == 0) return;
  // The multisampled image resolves into a texture of ours (a resolve needs the same format
  // on both sides, which the screen's need not have), where the picture stays for the next
  // frame; the screen gets a plain copy before the UI.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo.id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_.fbo.id());
  for (int i = 0; i < areas.count; ++i) {
    const PixelRect& r = areas.rects[i];
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
}

void GlRenderer::showPicture(const UiDrawList& ui) {
  if (samples_ == 0) return;
  ChangedAreas copy = everything();
  if (screenKeeps_ && screenShowsPicture_ && !screenOverwritten_ && partialRedraw_) {
    // The screen shows the last picture, with the last UI over it.
    copy = redrawn_;
    for (int i = 0; i < lastUi_.count; ++i) copy.add(lastUi_.rects[i]);
  }
  lastUi_.count = 0;
  for (const UiDrawList::Item& item : ui.items()) {
    // Text may reach a little past its rectangle.
    const float grow = item.kind == UiDrawList::Kind::Text ? item.size : 1.0f;
    const auto at = [](float v, int size) {
      return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(size)));
    };
    const PixelRect r{at(std::floor(item.rect.x - grow), width_),
                      at(std::floor(item.rect.y - grow), height_),
                      at(std::ceil(item.rect.x + item.rect.width + grow), width_),
                      at(std::ceil(item.rect.y + item.rect.height + grow), height_)};
    lastUi_.add(r);
    copy.add(r);
  }
  GLuint source = picture_.fbo.id();
  if (screenImage_.fbo) {
    // The screen's copy of the picture follows it where it changed.
    const ChangedAreas changed = screenImageCurrent_ ? redrawn_ : everything();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_.fbo.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screenImage_.fbo.id());
    for (int i = 0; i < changed.count; ++i) {
      const PixelRect& r = changed.rects[i];
      glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    }
    screenImageCurrent_ = true;
    source = screenImage_.fbo.id();
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebuffer_);
  for (int i = 0; i < copy.count; ++i) {
    const PixelRect& r = copy.rects[i];
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  screenShowsPicture_ = true;
  screenOverwritten_ = false;
}

void GlRenderer::PixelRect::add(const PixelRect& o) {
  if (o.empty()) return;
  if (empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

void GlRenderer::ChangedAreas::add(PixelRect r) {
  if (r.empty()) return;
  // Rectangles that overlap, or lie so close that one around both costs little more, become
  // one; past the limit, the new one joins the rectangle it grows least.
  constexpr int kSlack = 128 * 128;
  for (int i = 0; i < count;) {
    PixelRect both = rects[i];
    both.add(r);
    if (rects[i].overlaps(r) || both.area() <= rects[i].area() + r.area() + kSlack) {
      r = both;
      rects[i] = rects[--count];
      i = 0;
    } else {
      ++i;
    }
  }
  if (count < kMax) {
    rects[count++] = r;
    return;
  }
  int best = 0, bestGrowth = std::numeric_limits<int>::max();
  for (int i = 0; i < count; ++i) {
    PixelRect both = rects[i];
    both.add(r);
    if (both.area() - rects[i].area() < bestGrowth) {
      bestGrowth = both.area() - rects[i].area();
      best = i;
    }
  }
  r.add(rects[best]);
  rects[best] = rects[--count];
  add(r);
}

int GlRenderer::ChangedAreas::pixels() const {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += rects[i].area();
  return sum;
}

bool GlRenderer::ChangedAreas::overlaps(const PixelRect& r) const {
  for (int i = 0; i < count; ++i)
    if (rects[i].overlaps(r)) return true;
  return false;
}

GlRenderer::ChangedAreas GlRenderer::everything() const {
  ChangedAreas all;
  all.add(wholeScreen());
  return all;
}

bool GlRenderer::ItemState::sameLook(const ItemState& o) const {
  return model == o.model && meshVersion == o.meshVersion &&
         materialSerial == o.materialSerial && materialVersion == o.materialVersion &&
         mesh == o.mesh && meshGeneration == o.meshGeneration && program == o.program &&
         casts == o.casts;
}

namespace {

// Pixels (or texels) [floor, ceil) around a span of normalised device coordinates, with
// two more on each side for multisampled edges and rounding.
int Edge(float ndc, int size, float pad) {
  const float pixel = (ndc + 1.0f) * 0.5f * static_cast<float>(size) + pad;
  return static_cast<int>(std::clamp(pad < 0 ? std::floor(pixel) : std::ceil(pixel), 0.0f,
                                     static_cast<float>(size)));
}

// The span of points on the x and y axes of an orthographic clip space.
struct ClipSpan {
  float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
  float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
  ClipSpan(const Mat4& toClip, const Vec3* points, int count) {
    for (int i = 0; i < count; ++i) {
      const glm::vec4 clip = toClip * glm::vec4(points[i], 1.0f);
      x0 = std::min(x0, clip.x);
      x1 = std::max(x1, clip.x);
      y0 = std::min(y0, clip.y);
      y1 = std::max(y1, clip.y);
    }
  }
};

}  // namespace

GlRenderer::PixelRect GlRenderer::screenRect(const CameraView& view, const Vec3* points,
                                             int count, float grow) const {
  // The views measured this way are orthographic: the box of the projected points holds
  // every pixel the points' hull covers.
  const ClipSpan span(view.setting.viewProjection, points, count);
  const float gx = grow * view.unitX, gy = grow * view.unitY;
  return {Edge(span.x0 - gx, width_, -2.0f), Edge(span.y0 - gy, height_, -2.0f),
          Edge(span.x1 + gx, width_, 2.0f), Edge(span.y1 + gy, height_, 2.0f)};
}

GlRenderer::PixelRect GlRenderer::mapRect(const CameraView& view,
                                          const Vec3 (&corners)[8]) const {
  const ClipSpan span(view.shadow.lightViewProjection, corners, 8);
  return {Edge(span.x0, kShadowSize, -2.0f), Edge(span.y0, kShadowSize, -2.0f),
          Edge(span.x1, kShadowSize, 2.0f), Edge(span.y1, kShadowSize, 2.0f)};
}

GlRenderer::PixelRect GlRenderer::reachRect(const CameraView& view, const Vec3 (&corners)[8],
                                            bool casts, float floor) const {
  if (!casts || !view.shadow.active) return screenRect(view, corners, 8);
  // The shadow lies in the hull of the box and of its image cast along the light down to
  // the lowest receiver, grown by the map's filter and the receivers' offset along their
  // normals (a few texels).
  const Vec3& dir = light_.direction;
  if (dir.y > -0.05f) return wholeScreen();
  Vec3 points[16];
  for (int i = 0; i < 8; ++i) {
    points[i] = corners[i];
    points[8 + i] = corners[i] + dir * std::max(0.0f, (corners[i].y - floor) / -dir.y);
  }
  return screenRect(view, points, 16, 4.0f * view.shadow.texelWorld);
}

void GlRenderer::renderCameras() {
  stats_ = {};
  releaseGoneMeshes();
  const glm::ivec2 size = window_.drawableSize();
  width_ = std::max(size.x, 1);
  height_ = std::max(size.y, 1);
  ensureMultisample();
  if (samples_ > 0) {
    ensureTarget(picture_, width_, height_, false);
    ensureScreenImage();
  }

  light_ = LightSetting{};
  if (const Light* light = list_.mainLight()) {
    light_.direction = glm::normalize(light->direction());
    light_.color = Rgb(light->color()) * light->intensity();
    light_.ambient = Rgb(light->ambientColor()) * light->ambientIntensity();
    light_.groundAmbient = Rgb(light->groundAmbientColor()) * light->ambientIntensity();
    light_.shadowStrength = light->shadowStrength();
    light_.shadows = light->shadows() && light->shadowStrength() > 0;
  }

  // Depth order, equal depths in enable order: an insertion sort is stable and allocates
  // nothing, and there are only a few cameras.
  cameras_.assign(list_.cameras().begin(), list_.cameras().end());
  for (size_t i = 1; i < cameras_.size(); ++i)
    for (size_t j = i; j > 0 && cameras_[j - 1]->depth() > cameras_[j]->depth(); --j)
      std::swap(cameras_[j - 1], cameras_[j]);
  if (views_.size() < cameras_.size()) views_.resize(cameras_.size());
  for (size_t i = 0; i < cameras_.size(); ++i) {
    views_[i].index = static_cast<int>(i);
    prepareView(views_[i], *cameras_[i]);
  }

  const ChangedAreas areas = changedAreas();
  stats_.redrawnPixels = areas.pixels();
  if (areas.count > 0) {
    // The first camera clears the image itself unless it keeps what is below it.
    const bool firstClears = !cameras_.empty() &&
                             cameras_[0]->clearFlags() == CameraClearFlags::SolidColor &&
                             (samples_ > 0 || views_[0].passes.empty());
    if (!firstClears) {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer());
      glViewport(0, 0, width_, height_);
      glDepthMask(GL_TRUE);
      glClearColor(0, 0, 0, 1);
      glEnable(GL_SCISSOR_TEST);
      for (int i = 0; i < areas.count; ++i) {
        const PixelRect& r = areas.rects[i];
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);
    }
    for (size_t i = 0; i < cameras_.size(); ++i) renderCamera(*cameras_[i], views_[i], areas);
  }
  resolveScene(areas);
  redrawn_ = areas;

  bool passes = false;
  for (size_t i = 0; i < cameras_.size(); ++i) {
    CameraView& view = views_[i];
    view.previousSetting = view.setting;
    view.previousShadow = view.shadow;
    view.previousFloor = view.floor;
    std::swap(view.states, view.previousStates);
    passes = passes || !view.passes.empty();
  }
  previousLight_ = light_;
  previousWidth_ = width_;
  previousHeight_ = height_;
  previousViews_ = cameras_.size();
  pictureReusable_ = samples_ > 0 && !passes;
}

void GlRenderer::prepareView(CameraView& view, Camera& camera) {
  if (view.items.capacity() == 0) {
    view.items.reserve(1024);
    view.matrices.reserve(1024);
    view.casters.reserve(1024);
    view.states.reserve(1024);
    view.previousStates.reserve(1024);
    view.passes.reserve(8);
  }
  ViewSetting& s = view.setting;
  s.camera = &camera;
  s.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  s.position = camera.transform().position();
  s.clearFlags = camera.clearFlags();
  s.clearColor = camera.clearColor();
  s.fog = camera.fog();
  s.fogColor = camera.fogColor();
  s.fogStart = camera.fogStart();
  s.fogEnd = camera.fogEnd();
  s.orthographic = camera.orthographic();
  const Mat4& vp = s.viewProjection;
  view.unitX = glm::length(Vec3(vp[0][0], vp[1][0], vp[2][0]));
  view.unitY = glm::length(Vec3(vp[0][1], vp[1][1], vp[2][1]));

  // The passes' beforeDraw set their values for this frame; a fade at 0 shows the image as
  // it is, and drawing it would only cost a full-screen copy.
  view.passes.clear();
  if (supportsImageEffects()) {
    const auto& passes = camera.postRenderPasses();
    for (uint32_t i = 0; i < passes.size(); ++i) {
      const Camera::PostRenderPass& pass = passes[i];
      if (!pass.enabled || !pass.material) continue;
      if (pass.beforeDraw) pass.beforeDraw(*pass.material);
      if (pass.material->shader() == Shader::Fade && pass.material->GetFloat("_Value") <= 0.0f)
        continue;
      view.passes.push_back(i);
    }
  }
  collectItems(view, camera);
  fitShadowMap(view, camera);
}

void GlRenderer::collectItems(CameraView& view, const Camera& camera) {
  const Mat4& viewProjection = view.setting.viewProjection;
  const Vec3 cameraPos = view.setting.position;
  const Vec3 forward = camera.transform().forward();
  // An orthographic view is a box: an object whose bounding sphere lies wholly outside its
  // sides is skipped. (The depth range is left to clipping.)
  const bool cull = view.setting.orthographic;
  const float unitX = view.unitX, unitY = view.unitY;

  view.items.clear();
  view.matrices.clear();
  // By the drawable's slot in the render list; generation 0 marks a slot not drawn.
  view.states.assign(list_.slotCount(), ItemState{});
  float floor = std::numeric_limits<float>::max();
  uint32_t order = 0;
  for (const RenderList::Entry& entry : list_.drawables()) {
    const Drawable* d = entry.drawable;
    if (!camera.seesLayer(d->gameObject().layer())) continue;
    const Mesh* mesh = d->drawMesh();
    const Material* material = d->drawMaterial();
    if (!mesh || !material || mesh->empty()) continue;
    int program = surfaceProgram(*material);
    if (program < 0 || !programs_[program]) continue;
    // Receivers sort as shadowed; they fall back to plain lit when the frame has no map.
    if (program == kLit && d->receiveShadows() && programs_[kLitShadowed]) program = kLitShadowed;
    const Mat4 model = d->drawMatrix();
    const Vec3 localCenter = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    const Vec3 halfSize = (mesh->boundsMax() - mesh->boundsMin()) * 0.5f;
    const Vec3 center = Vec3(model * glm::vec4(localCenter, 1.0f));
    const float radius = glm::length(Vec3(model[0]) * halfSize.x) +
                         glm::length(Vec3(model[1]) * halfSize.y) +
                         glm::length(Vec3(model[2]) * halfSize.z);
    const bool casts = d->castShadows() && !material->transparent() &&
                       material->shader() == Shader::Lit;
    if (cull) {
      // Casters out of view stay on the list for their shadows, but are not drawn.
      const glm::vec4 clip = viewProjection * glm::vec4(center, 1.0f);
      if (std::abs(clip.x) > 1.0f + radius * unitX || std::abs(clip.y) > 1.0f + radius * unitY) {
        ++stats_.culled;
        if (!casts) continue;
      }
    }
    const float halfHeight = std::abs(model[0].y) * halfSize.x +
                             std::abs(model[1].y) * halfSize.y + std::abs(model[2].y) * halfSize.z;
    if (program == kLitShadowed) floor = std::min(floor, center.y - halfHeight);
    const uint32_t slot = upload(*mesh);
    const float depth = glm::dot(center - cameraPos, forward);
    // Large surfaces (the ground, its tiles, roads) lie under the small objects: drawn after
    // them, their hidden pixels fail the depth test before any shading, which on a software
    // rasteriser is most of a frame's cost. Among themselves they go highest first (roads
    // and water before the ground they lie on) for the same reason.
    const uint8_t sizeClass = radius < 16.0f ? 0 : radius < 64.0f ? 1 : 2;
    PixelRect screen;
    if (cull) {
      Vec3 corners[8];
      BoxCorners(model, mesh->boundsMin(), mesh->boundsMax(), corners);
      screen = screenRect(view, corners, 8);
    }
    view.items.push_back({program, material->transparent(), casts, sizeClass, depth, material,
                          material->serial(), slot,
                          static_cast<uint32_t>(view.matrices.size()), order++, center,
                          radius, center.y + halfHeight, mesh->boundsMin(), mesh->boundsMax(),
                          screen, PixelRect{}});
    view.matrices.push_back(model);
    view.states[entry.id.index] = {entry.id.generation, model, mesh->version(),
                                   material->serial(), material->version(), slot,
                                   mesh->generation(), program, casts, mesh->boundsMin(),
                                   mesh->boundsMax()};
  }
  view.floor = floor == std::numeric_limits<float>::max() ? 0.0f : floor;
  std::sort(view.items.begin(), view.items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) {
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.order < b.order;
    }
    if (a.program != b.program) return a.program < b.program;
    if (a.sizeClass != b.sizeClass) return a.sizeClass < b.sizeClass;
    if (a.sizeClass == 2 && a.top != b.top) return a.top > b.top;
    if (a.materialKey != b.materialKey) return a.materialKey < b.materialKey;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.order < b.order;
  });
}

void GlRenderer::fitShadowMap(CameraView& view, const Camera& camera) {
  view.shadow.active = false;
  view.casters.clear();
  if (!light_.shadows || !programs_[kDepth] || !programs_[kLitShadowed]) return;
  bool receivers = false;
  for (const DrawItem& item : view.items)
    receivers = receivers || item.program == kLitShadowed;
  if (!receivers) return;

  // The light's view: looking along its direction from the origin.
  const Vec3 dir = light_.direction;
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightView = glm::lookAt(Vec3(0), dir, up);

  // What the camera sees of the ground (y = 0) and of the plane kShadowTop above it, in the
  // light's view: the corners of the camera's view box cut by the two planes.
  const Mat4 inverse = glm::inverse(camera.projectionMatrix() * camera.worldToCameraMatrix());
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (int corner = 0; corner < 4; ++corner) {
    const float x = (corner & 1) ? 1.0f : -1.0f, y = (corner & 2) ? 1.0f : -1.0f;
    glm::vec4 nearPoint = inverse * glm::vec4(x, y, -1, 1);
    glm::vec4 farPoint = inverse * glm::vec4(x, y, 1, 1);
    const Vec3 a = Vec3(nearPoint) / nearPoint.w, b = Vec3(farPoint) / farPoint.w;
    for (float h : {0.0f, kShadowTop}) {
      const Vec3 p = Vec3(lightView * glm::vec4(AtHeight(a, b, h), 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  // Extents grow in steps and the origin moves by whole texels, so a moving or shaking
  // camera does not make shadow edges crawl.
  const float step = 8.0f;
  const float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / step) * step + step;
  const float texel = extent / static_cast<float>(kShadowSize);
  const float cx = std::floor((lo.x + hi.x) * 0.5f / texel) * texel;
  const float cy = std::floor((lo.y + hi.y) * 0.5f / texel) * texel;
  const float minX = cx - extent * 0.5f, maxX = cx + extent * 0.5f;
  const float minY = cy - extent * 0.5f, maxY = cy + extent * 0.5f;

  // Casters in the map's columns; the depth range spans them and the seen ground.
  float nearZ = -hi.z, farZ = -lo.z;  // view space looks down -z
  for (uint32_t i = 0; i < view.items.size(); ++i) {
    const DrawItem& item = view.items[i];
    if (!item.casts) continue;
    const Vec3 p = Vec3(lightView * glm::vec4(item.center, 1.0f));
    if (p.x + item.radius < minX || p.x - item.radius > maxX || p.y + item.radius < minY ||
        p.y - item.radius > maxY)
      continue;
    nearZ = std::min(nearZ, -p.z - item.radius);
    view.casters.push_back(i);
  }
  if (view.casters.empty() || !ensureShadowMap()) return;
  nearZ -= 1.0f;
  farZ += 1.0f;
  const Mat4 lightProjection = glm::ortho(minX, maxX, minY, maxY, nearZ, farZ);
  ShadowFit& fit = view.shadow;
  fit.lightViewProjection = lightProjection * lightView;
  const float bias = kShadowBias / (farZ - nearZ);
  const Mat4 toMap =
      glm::translate(Mat4(1), Vec3(0.5f, 0.5f, 0.5f - bias)) * glm::scale(Mat4(1), Vec3(0.5f));
  fit.lookup = toMap * fit.lightViewProjection;
  fit.texelWorld = texel;
  fit.active = true;
  for (uint32_t index : view.casters) {
    DrawItem& item = view.items[index];
    Vec3 corners[8];
    BoxCorners(view.matrices[item.matrix], item.boundsMin, item.boundsMax, corners);
    item.map = mapRect(view, corners);
  }
}

bool GlRenderer::ensureShadowMap() {
  if (shadowFbo_) return true;
  if (!programs_[kDepth]) return false;
  shadowDepth_ = gl::MakeTexture();
  glBindTexture(GL_TEXTURE_2D, shadowDepth_.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  shadowFbo_ = gl::MakeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_.id(),
                         0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  if (complete) return true;
  spdlog::warn("render: the shadow map cannot be drawn; shadows are off");
  shadowFbo_.reset();
  programs_[kDepth].reset();
  return false;
}

GlRenderer::ChangedAreas GlRenderer::changedAreas() {
  for (size_t i = 0; i < cameras_.size(); ++i) {
    ChangedAreas& map = views_[i].mapAreas;
    map.count = 0;
    map.add({0, 0, kShadowSize, kShadowSize});
  }
  if (!partialRedraw_ || !pictureReusable_ || width_ != previousWidth_ ||
      height_ != previousHeight_ || cameras_.size() != previousViews_ ||
      !(light_ == previousLight_))
    return everything();
  ChangedAreas areas;
  for (size_t i = 0; i < cameras_.size(); ++i) {
    const CameraView& view = views_[i];
    // Only an orthographic view tells where an object shows from its bounding sphere alone.
    if (!view.passes.empty() || !view.setting.orthographic ||
        !(view.setting == view.previousSetting) || !(view.shadow == view.previousShadow))
      return everything();
  }
  for (size_t i = 0; i < cameras_.size(); ++i) {
    CameraView& view = views_[i];
    if (shadowMapOf_ == static_cast<int>(i)) view.mapAreas.count = 0;
    addChanges(view, areas);
  }
  return areas;
}

void GlRenderer::addChanges(CameraView& view, ChangedAreas& areas) const {
  // An object that changed shows its old and its new place, with their shadows; one that
  // came or went, the place it has or had. Both lists are by render-list slot: a slot whose
  // generation changed holds another object now.
  const float floor = std::min(view.floor, view.previousFloor);
  const auto add = [&](const ItemState& s) {
    Vec3 corners[8];
    BoxCorners(s.model, s.boundsMin, s.boundsMax, corners);
    areas.add(reachRect(view, corners, s.casts, floor));
    if (s.casts && view.shadow.active) view.mapAreas.add(mapRect(view, corners));
  };
  const std::vector<ItemState>& now = view.states;
  const std::vector<ItemState>& before = view.previousStates;
  const size_t slots = std::max(now.size(), before.size());
  for (size_t slot = 0; slot < slots; ++slot) {
    const ItemState* n = slot < now.size() && now[slot].generation ? &now[slot] : nullptr;
    const ItemState* b = slot < before.size() && before[slot].generation ? &before[slot] : nullptr;
    if (n && b && n->generation == b->generation && n->sameLook(*b)) continue;
    if (n) add(*n);
    if (b) add(*b);
  }
}

void GlRenderer::renderCamera(Camera& camera, CameraView& view, const ChangedAreas& areas) {
  drawShadowMap(view);
  // Without multisampling, a camera with passes renders into an image of its own, which its
  // last pass carries to the screen; with it, the scene image is resolved into a texture
  // for the passes, whose last one writes back into the scene image.
  const bool passes = !view.passes.empty();
  const bool ownImage = passes && samples_ == 0;
  if (ownImage) {
    ensureTarget(targets_[0], width_, height_, true);
    if (view.setting.clearFlags != CameraClearFlags::SolidColor) {
      // The camera draws over what is on screen, so its image starts as a copy of it.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, defaultFramebuffer_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_[0].fbo.id());
      glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targets_[0].fbo.id());
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer());
  }
  glViewport(0, 0, width_, height_);
  // Pixels outside the areas keep what the last frame drew there.
  glEnable(GL_SCISSOR_TEST);
  for (int i = 0; i < areas.count; ++i) {
    const PixelRect& r = areas.rects[i];
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glDepthMask(GL_TRUE);
    switch (view.setting.clearFlags) {
      case CameraClearFlags::SolidColor: {
        const Color& c = view.setting.clearColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      }
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    drawScene(view, r);
  }
  glDisable(GL_SCISSOR_TEST);
  if (passes) {
    if (!ownImage) {
      ensureTarget(targets_[0], width_, height_, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo.id());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_[0].fbo.id());
      glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    }
    drawPasses(camera, view, sceneFramebuffer());
  }
  ++stats_.cameras;
}

void GlRenderer::drawShadowMap(const CameraView& view) {
  if (!view.shadow.active) {
    if (shadowMapOf_ == view.index) shadowMapOf_ = -1;
    return;
  }
  if (view.mapAreas.count == 0) return;  // the map holds this camera's casters as they are
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // The faces turned away from the light go into the map: a lit face is then never
  // compared with itself, and flat ground (one-sided) casts nothing.
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 2.0f);
  gl::Program& program = *programs_[kDepth];
  glUseProgram(program.id());
  glEnable(GL_SCISSOR_TEST);
  bool culling = true;
  // Each texel holds the nearest caster over it whatever else is drawn, so the texels of
  // casters that moved are drawn again from the casters over them and the rest are kept.
  for (int a = 0; a < view.mapAreas.count; ++a) {
    const PixelRect& area = view.mapAreas.rects[a];
    glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
    uint32_t currentMesh = ~0u;
    for (uint32_t index : view.casters) {
      const DrawItem& item = view.items[index];
      if (!item.map.overlaps(area)) continue;
      const bool twoSided = item.material->doubleSided();
      if (twoSided == culling) {
        culling = !twoSided;
        if (culling)
          glEnable(GL_CULL_FACE);
        else
          glDisable(GL_CULL_FACE);
      }
      const GpuMesh& gpu = meshes_[item.mesh];
      if (item.mesh != currentMesh) {
        glBindVertexArray(gpu.vao.id());
        currentMesh = item.mesh;
      }
      const Mat4 mvp = view.shadow.lightViewProjection * view.matrices[item.matrix];
      glUniformMatrix4fv(program.uniforms().mvp, 1, GL_FALSE, glm::value_ptr(mvp));
      glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
      ++stats_.shadowDrawCalls;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  shadowMapOf_ = view.index;
}

void GlRenderer::useProgram(int index, const CameraView& view) {
  gl::Program& program = *programs_[index];
  glUseProgram(program.id());
  if (programReady_[index]) return;
  // Per-camera uniforms, set once per frame and program.
  programReady_[index] = true;
  const gl::Program::Uniforms& u = program.uniforms();
  const LightSetting& l = light_;
  const ViewSetting& s = view.setting;
  if (u.lightDir >= 0) glUniform3fv(u.lightDir, 1, glm::value_ptr(l.direction));
  if (u.lightColor >= 0) glUniform3fv(u.lightColor, 1, glm::value_ptr(l.color));
  if (u.ambient >= 0) glUniform3fv(u.ambient, 1, glm::value_ptr(l.ambient));
  if (u.groundAmbient >= 0) glUniform3fv(u.groundAmbient, 1, glm::value_ptr(l.groundAmbient));
  if (u.cameraPos >= 0) glUniform3fv(u.cameraPos, 1, glm::value_ptr(s.position));
  if (u.fogOn >= 0) glUniform1f(u.fogOn, s.fog ? 1.0f : 0.0f);
  SetColor(u.fogColor, s.fogColor);
  if (u.fogRange >= 0) glUniform2f(u.fogRange, s.fogStart, s.fogEnd);
  if (u.lightVP >= 0) glUniformMatrix4fv(u.lightVP, 1, GL_FALSE, glm::value_ptr(view.shadow.lookup));
  if (u.normalOffset >= 0) glUniform1f(u.normalOffset, view.shadow.texelWorld * 1.5f);
  if (u.shadowMap >= 0) glUniform1i(u.shadowMap, 1);
  if (u.shadowStrength >= 0) glUniform1f(u.shadowStrength, l.shadowStrength);
}

void GlRenderer::useMaterial(gl::Program& program, const Material& m) {
  const gl::Program::Uniforms& u = program.uniforms();
  SetColor(u.color, m.color());
  for (const Material::FloatParam& p : m.floats()) {
    const GLint location = program.floatParameter(p.name);
    if (location >= 0) glUniform1f(location, p.value);
  }
  if (m.doubleSided())
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  if (m.transparent()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  ++stats_.materialChanges;
}

void GlRenderer::drawScene(const CameraView& view, const PixelRect& area) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // triangles are clockwise seen from the front
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  if (view.shadow.active) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_.id());
    glActiveTexture(GL_TEXTURE0);
  }
  std::fill(std::begin(programReady_), std::end(programReady_), false);
  // Casters kept only for their shadows, and objects outside the area drawn again, are
  // not drawn.
  const bool cull = view.setting.orthographic;
  int currentProgram = -1;
  const Material* currentMaterial = nullptr;
  uint32_t currentMesh = ~0u;
  for (const DrawItem& item : view.items) {
    if (cull && !item.screen.overlaps(area)) continue;
    const int programIndex =
        item.program == kLitShadowed && !view.shadow.active ? kLit : item.program;
    gl::Program& program = *programs_[programIndex];
    if (programIndex != currentProgram) {
      useProgram(programIndex, view);
      currentProgram = programIndex;
      currentMaterial = nullptr;
    }
    if (item.material != currentMaterial) {
      useMaterial(program, *item.material);
      currentMaterial = item.material;
    }
    const GpuMesh& gpu = meshes_[item.mesh];
    if (item.mesh != currentMesh) {
      glBindVertexArray(gpu.vao.id());
      currentMesh = item.mesh;
    }
    const gl::Program::Uniforms& u = program.uniforms();
    const Mat4& model = view.matrices[item.matrix];
    const Mat4 mvp = view.setting.viewProjection * model;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(u.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    if (u.model >= 0) glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    if (u.normalMatrix >= 0)
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderer::drawPasses(Camera& camera, const CameraView& view, GLuint output) {
  const auto& passes = camera.postRenderPasses();
  int source = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_.id());
  glActiveTexture(GL_TEXTURE0);
  for (size_t k = 0; k < view.passes.size(); ++k) {
    const Camera::PostRenderPass& pass = passes[view.passes[k]];
    if (k + 1 == view.passes.size()) {
      glBindFramebuffer(GL_FRAMEBUFFER, output);
    } else {
      ensureTarget(targets_[1 - source], width_, height_, false);
      glBindFramebuffer(GL_FRAMEBUFFER, targets_[1 - source].fbo.id());
    }
    glViewport(0, 0, width_, height_);
    gl::Program& program = *programs_[pass.material->shader() == Shader::Fade ? kFade : kTint];
    glUseProgram(program.id());
    SetColor(program.uniforms().color, pass.material->color());
    for (const Material::FloatParam& p : pass.material->floats()) {
      const GLint location = program.floatParameter(p.name);
      if (location >= 0) glUniform1f(location, p.value);
    }
    if (program.uniforms().image >= 0) glUniform1i(program.uniforms().image, 0);
    glBindTexture(GL_TEXTURE_2D, targets_[source].color.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    source = 1 - source;
    ++stats_.passes;
  }
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
}

void GlRenderer::finishFrame(const UiDrawList& ui) {
  showPicture(ui);
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  ui_->draw(ui, width_, height_, stats_);
  if (captureRequested_) {
    captureRequested_ = false;
    capture_.width = width_;
    capture_.height = height_;
    capture_.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, capture_.rgba.data());
  }
#ifdef __EMSCRIPTEN__
  // In a browser glGetError waits for the GPU process to finish everything queued, which
  // halves the frame rate: ask once a second or so (errors stick until asked).
  constexpr uint64_t kFramesPerErrorCheck = 64;
#else
  constexpr uint64_t kFramesPerErrorCheck = 1;
#endif
  if (framesFinished_++ % kFramesPerErrorCheck == 0) {
    if (const GLenum error = glGetError(); error != GL_NO_ERROR && !glErrorReported_) {
      glErrorReported_ = true;
      spdlog::error("render: GL error 0x{:04x} during a frame (reported once)", error);
    }
  }
  window_.present();
}

}  // namespace engine::render
