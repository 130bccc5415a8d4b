#include "engine/render/GlRenderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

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

}  // namespace

GlRenderer::GlRenderer(platform::Window& window, const std::string& fontFile) : window_(window) {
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
  ui_ = std::make_unique<GlUiPainter>(fontFile);
  emptyVao_ = gl::MakeVertexArray();
  GLint fb = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
  defaultFramebuffer_ = static_cast<GLuint>(fb);
  items_.reserve(1024);
  matrices_.reserve(1024);
  casters_.reserve(1024);
  cameras_.reserve(8);
  activePasses_.reserve(8);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::min(maxSamples, kSamples);
  if (samples_ < 2) samples_ = 0;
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

void GlRenderer::forgetMesh(const Mesh& mesh) {
  if (mesh.slot() < meshes_.size() && meshes_[mesh.slot()].generation == mesh.generation())
    meshes_[mesh.slot()] = GpuMesh{};
}

uint32_t GlRenderer::upload(const Mesh& mesh) {
  if (mesh.slot() >= meshes_.size()) meshes_.resize(mesh.slot() + 1);
  GpuMesh& g = meshes_[mesh.slot()];
  if (g.vao && g.generation == mesh.generation() && g.version == mesh.version()) return mesh.slot();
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
  const MeshData& d = mesh.data();
  vertexScratch_.resize(d.positions.size());
  for (size_t i = 0; i < d.positions.size(); ++i) {
    Vertex& v = vertexScratch_[i];
    const Vec3& p = d.positions[i];
    const Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3(0, 1, 0);
    const Color c = i < d.colors.size() ? d.colors[i] : Color{};
    v = {
        {p.x, p.y, p.z}, {n.x, n.y, n.z}, {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}};
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(Vertex)),
               vertexScratch_.data(), GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
               GL_DYNAMIC_DRAW);
  glBindVertexArray(0);
  g.generation = mesh.generation();
  g.version = mesh.version();
  g.indexCount = static_cast<GLsizei>(d.indices.size());
  ++stats_.meshUploads;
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

void GlRenderer::resolveScene() {
  if (samples_ == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo.id());
  if (resolveMode_ != 2) {
    // A multisampled image resolves only onto one of the same format; whether the screen's
    // is that shows on the first try. Otherwise the image goes through a texture of ours.
    GLenum before = resolveMode_ == 0 ? glGetError() : GL_NO_ERROR;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (resolveMode_ == 1) return;
    const GLenum error = glGetError();
    if (before != GL_NO_ERROR && !glErrorReported_) {
      glErrorReported_ = true;
      spdlog::error("render: GL error 0x{:04x} during a frame (reported once)", before);
    }
    resolveMode_ = error == GL_NO_ERROR ? 1 : 2;
    if (resolveMode_ == 1) return;
    spdlog::debug("render: the screen's format differs from the scene image's; resolving twice");
  }
  ensureTarget(targets_[2], width_, height_, false);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo.id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_[2].fbo.id());
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_[2].fbo.id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebuffer_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
}

void GlRenderer::renderCameras() {
  stats_ = {};
  const glm::ivec2 size = window_.drawableSize();
  width_ = std::max(size.x, 1);
  height_ = std::max(size.y, 1);
  ensureMultisample();
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer());
  glViewport(0, 0, width_, height_);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Depth order, equal depths in enable order: an insertion sort is stable and allocates
  // nothing, and there are only a few cameras.
  cameras_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
  for (size_t i = 1; i < cameras_.size(); ++i)
    for (size_t j = i; j > 0 && cameras_[j - 1]->depth() > cameras_[j]->depth(); --j)
      std::swap(cameras_[j - 1], cameras_[j]);
  for (Camera* camera : cameras_) renderCamera(*camera);
  resolveScene();
}

void GlRenderer::renderCamera(Camera& camera) {
  const bool passes = supportsImageEffects() && preparePasses(camera) > 0;
  collectItems(camera);
  renderShadowMap(camera);
  // Without multisampling, a camera with passes renders into an image of its own, which its
  // last pass carries to the screen; with it, the scene image is resolved into a texture
  // for the passes, whose last one writes back into the scene image.
  const bool ownImage = passes && samples_ == 0;
  if (ownImage) {
    ensureTarget(targets_[0], width_, height_, true);
    if (camera.clearFlags() != CameraClearFlags::SolidColor) {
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
  glDepthMask(GL_TRUE);
  switch (camera.clearFlags()) {
    case CameraClearFlags::SolidColor: {
      const Color& c = camera.clearColor();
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
  drawScene(camera);
  if (passes) {
    if (!ownImage) {
      ensureTarget(targets_[0], width_, height_, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_.fbo.id());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_[0].fbo.id());
      glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    }
    drawPasses(camera, sceneFramebuffer());
  }
  ++stats_.cameras;
}

void GlRenderer::collectItems(const Camera& camera) {
  const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const Vec3 cameraPos = camera.transform().position();
  const Vec3 forward = camera.transform().forward();
  // An orthographic view is a box: an object whose bounding sphere lies wholly outside its
  // sides is skipped. (The depth range is left to clipping.)
  const bool cull = camera.orthographic();
  const float unitX = glm::length(Vec3(viewProjection[0][0], viewProjection[1][0],
                                       viewProjection[2][0]));
  const float unitY = glm::length(Vec3(viewProjection[0][1], viewProjection[1][1],
                                       viewProjection[2][1]));

  items_.clear();
  matrices_.clear();
  uint32_t order = 0;
  for (Drawable* d : Drawable::All()) {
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
    if (cull && !casts) {
      const glm::vec4 clip = viewProjection * glm::vec4(center, 1.0f);
      if (std::abs(clip.x) > 1.0f + radius * unitX || std::abs(clip.y) > 1.0f + radius * unitY) {
        ++stats_.culled;
        continue;
      }
    }
    const uint32_t slot = upload(*mesh);
    const float depth = glm::dot(center - cameraPos, forward);
    // Large surfaces (the ground, its tiles, roads) lie under the small objects: drawn after
    // them, their hidden pixels fail the depth test before any shading, which on a software
    // rasteriser is most of a frame's cost.
    const uint8_t sizeClass = radius < 16.0f ? 0 : radius < 64.0f ? 1 : 2;
    items_.push_back({program, material->transparent(), casts, sizeClass, depth,
                      material, material->serial(), slot,
                      static_cast<uint32_t>(matrices_.size()), order++, center, radius});
    matrices_.push_back(model);
  }
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) {
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.order < b.order;
    }
    if (a.program != b.program) return a.program < b.program;
    if (a.sizeClass != b.sizeClass) return a.sizeClass < b.sizeClass;
    if (a.materialKey != b.materialKey) return a.materialKey < b.materialKey;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.order < b.order;
  });
}

void GlRenderer::renderShadowMap(const Camera& camera) {
  shadow_.active = false;
  const Light* light = Light::main();
  if (!light || !light->shadows() || light->shadowStrength() <= 0 || !programs_[kDepth] ||
      !programs_[kLitShadowed])
    return;
  bool receivers = false;
  for (const DrawItem& item : items_)
    receivers = receivers || item.program == kLitShadowed;
  if (!receivers) return;

  // The light's view: looking along its direction from the origin.
  const Vec3 dir = glm::normalize(light->direction());
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightView = glm::lookAt(Vec3(0), dir, up);

  // What the camera sees of the ground (y = 0) and of the plane kShadowTop above it, in the
  // light's view: the corners of the camera's view box cut by the two planes.
  const Mat4 inverse =
      glm::inverse(camera.projectionMatrix() * camera.worldToCameraMatrix());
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
  const float extent =
      std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / step) * step + step;
  const float texel = extent / static_cast<float>(kShadowSize);
  const float cx = std::floor((lo.x + hi.x) * 0.5f / texel) * texel;
  const float cy = std::floor((lo.y + hi.y) * 0.5f / texel) * texel;
  const float minX = cx - extent * 0.5f, maxX = cx + extent * 0.5f;
  const float minY = cy - extent * 0.5f, maxY = cy + extent * 0.5f;

  // Casters in the map's columns; the depth range spans them and the seen ground.
  casters_.clear();
  float nearZ = -hi.z, farZ = -lo.z;  // view space looks down -z
  for (uint32_t i = 0; i < items_.size(); ++i) {
    const DrawItem& item = items_[i];
    if (!item.casts) continue;
    const Vec3 p = Vec3(lightView * glm::vec4(item.center, 1.0f));
    if (p.x + item.radius < minX || p.x - item.radius > maxX || p.y + item.radius < minY ||
        p.y - item.radius > maxY)
      continue;
    nearZ = std::min(nearZ, -p.z - item.radius);
    casters_.push_back(i);
  }
  if (casters_.empty()) return;
  nearZ -= 1.0f;
  farZ += 1.0f;
  const Mat4 lightProjection = glm::ortho(minX, maxX, minY, maxY, nearZ, farZ);
  shadow_.lightViewProjection = lightProjection * lightView;
  const float bias = kShadowBias / (farZ - nearZ);
  Mat4 toMap = glm::translate(Mat4(1), Vec3(0.5f, 0.5f, 0.5f - bias)) *
               glm::scale(Mat4(1), Vec3(0.5f));
  shadow_.lookup = toMap * shadow_.lightViewProjection;
  shadow_.texelWorld = texel;

  if (!shadow_.fbo) {
    shadow_.depth = gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, shadow_.depth.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadow_.fbo = gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                           shadow_.depth.id(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      spdlog::warn("render: the shadow map cannot be drawn; shadows are off");
      shadow_.fbo.reset();
      programs_[kDepth].reset();
      return;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo.id());
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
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
  uint32_t currentMesh = ~0u;
  bool culling = true;
  for (uint32_t index : casters_) {
    const DrawItem& item = items_[index];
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
    const Mat4 mvp = shadow_.lightViewProjection * matrices_[item.matrix];
    glUniformMatrix4fv(program.uniforms().mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.shadowDrawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  shadow_.active = true;
}

void GlRenderer::drawScene(const Camera& camera) {
  const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const Vec3 cameraPos = camera.transform().position();

  // Objects drawn only for their shadow (outside this view) are not drawn here.
  const bool cull = camera.orthographic();
  const float unitX = glm::length(Vec3(viewProjection[0][0], viewProjection[1][0],
                                       viewProjection[2][0]));
  const float unitY = glm::length(Vec3(viewProjection[0][1], viewProjection[1][1],
                                       viewProjection[2][1]));

  Vec3 lightDir(0, -1, 0), lightColor(0), ambient(1), groundAmbient(1);
  float shadowStrength = 0;
  if (const Light* light = Light::main()) {
    lightDir = glm::normalize(light->direction());
    lightColor = Rgb(light->color()) * light->intensity();
    ambient = Rgb(light->ambientColor()) * light->ambientIntensity();
    groundAmbient = Rgb(light->groundAmbientColor()) * light->ambientIntensity();
    shadowStrength = light->shadowStrength();
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // triangles are clockwise seen from the front
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  if (shadow_.active) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_.depth.id());
    glActiveTexture(GL_TEXTURE0);
  }
  bool prepared[kProgramCount] = {};
  int currentProgram = -1;
  const Material* currentMaterial = nullptr;
  uint32_t currentMesh = ~0u;
  for (const DrawItem& item : items_) {
    if (cull && item.casts) {
      const glm::vec4 clip = viewProjection * glm::vec4(item.center, 1.0f);
      if (std::abs(clip.x) > 1.0f + item.radius * unitX ||
          std::abs(clip.y) > 1.0f + item.radius * unitY) {
        ++stats_.culled;
        continue;
      }
    }
    const int programIndex =
        item.program == kLitShadowed && !shadow_.active ? kLit : item.program;
    gl::Program& program = *programs_[programIndex];
    const gl::Program::Uniforms& u = program.uniforms();
    if (programIndex != currentProgram) {
      glUseProgram(program.id());
      currentProgram = programIndex;
      currentMaterial = nullptr;
      if (!prepared[programIndex]) {
        prepared[programIndex] = true;
        if (u.lightDir >= 0) glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
        if (u.lightColor >= 0) glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
        if (u.ambient >= 0) glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
        if (u.groundAmbient >= 0)
          glUniform3fv(u.groundAmbient, 1, glm::value_ptr(groundAmbient));
        if (u.cameraPos >= 0) glUniform3fv(u.cameraPos, 1, glm::value_ptr(cameraPos));
        if (u.fogOn >= 0) glUniform1f(u.fogOn, camera.fog() ? 1.0f : 0.0f);
        SetColor(u.fogColor, camera.fogColor());
        if (u.fogRange >= 0) glUniform2f(u.fogRange, camera.fogStart(), camera.fogEnd());
        if (u.lightVP >= 0)
          glUniformMatrix4fv(u.lightVP, 1, GL_FALSE, glm::value_ptr(shadow_.lookup));
        if (u.normalOffset >= 0) glUniform1f(u.normalOffset, shadow_.texelWorld * 1.5f);
        if (u.shadowMap >= 0) glUniform1i(u.shadowMap, 1);
        if (u.shadowStrength >= 0) glUniform1f(u.shadowStrength, shadowStrength);
      }
    }
    if (item.material != currentMaterial) {
      const Material& m = *item.material;
      SetColor(u.color, m.color());
      for (const Material::FloatParam& p : m.floats()) {
        const GLint location = program.floatParameter(p.name);
        if (location >= 0) glUniform1f(location, p.value);
      }
      if (m.doubleSided())
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      if (item.transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      currentMaterial = item.material;
      ++stats_.materialChanges;
    }
    const GpuMesh& gpu = meshes_[item.mesh];
    if (item.mesh != currentMesh) {
      glBindVertexArray(gpu.vao.id());
      currentMesh = item.mesh;
    }
    const Mat4& model = matrices_[item.matrix];
    const Mat4 mvp = viewProjection * model;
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

int GlRenderer::preparePasses(Camera& camera) {
  activePasses_.clear();
  const auto& passes = camera.postRenderPasses();
  for (uint32_t i = 0; i < passes.size(); ++i) {
    const Camera::PostRenderPass& pass = passes[i];
    if (!pass.enabled || !pass.material) continue;
    if (pass.beforeDraw) pass.beforeDraw(*pass.material);
    // A fade at 0 shows the image as it is: drawing it would only cost a full-screen copy.
    if (pass.material->shader() == Shader::Fade && pass.material->GetFloat("_Value") <= 0.0f)
      continue;
    activePasses_.push_back(i);
  }
  return static_cast<int>(activePasses_.size());
}

void GlRenderer::drawPasses(Camera& camera, GLuint output) {
  const auto& passes = camera.postRenderPasses();
  int source = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_.id());
  glActiveTexture(GL_TEXTURE0);
  for (size_t k = 0; k < activePasses_.size(); ++k) {
    const Camera::PostRenderPass& pass = passes[activePasses_[k]];
    if (k + 1 == activePasses_.size()) {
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
  if (const GLenum error = glGetError(); error != GL_NO_ERROR && !glErrorReported_) {
    glErrorReported_ = true;
    spdlog::error("render: GL error 0x{:04x} during a frame (reported once)", error);
  }
  window_.present();
}

}  // namespace engine::render
