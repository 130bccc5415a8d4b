#include "engine/render/GlRenderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

}  // namespace

GlRenderer::GlRenderer(platform::Window& window, const std::string& fontFile) : window_(window) {
  struct Source {
    ProgramIndex index;
    const char* name;
    const char* vertex;
    const char* fragment;
    bool required;
  };
  const Source sources[] = {
      {kLit, "lit", shaders::kSurfaceVertex, shaders::kLitFragment, true},
      {kUnlit, "unlit", shaders::kSurfaceVertex, shaders::kUnlitFragment, true},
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
  cameras_.reserve(8);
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

void GlRenderer::renderCameras() {
  stats_ = {};
  const glm::ivec2 size = window_.drawableSize();
  width_ = std::max(size.x, 1);
  height_ = std::max(size.y, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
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
}

void GlRenderer::renderCamera(Camera& camera) {
  const bool passes = camera.hasEnabledPostRenderPass() && supportsImageEffects();
  if (passes) {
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
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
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
  if (passes) drawPasses(camera);
  ++stats_.cameras;
}

void GlRenderer::drawScene(const Camera& camera) {
  const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const Vec3 cameraPos = camera.transform().position();
  const Vec3 forward = camera.transform().forward();

  items_.clear();
  matrices_.clear();
  uint32_t order = 0;
  for (Drawable* d : Drawable::All()) {
    if (!camera.seesLayer(d->gameObject().layer())) continue;
    const Mesh* mesh = d->drawMesh();
    const Material* material = d->drawMaterial();
    if (!mesh || !material || mesh->empty()) continue;
    const int program = surfaceProgram(*material);
    if (program < 0 || !programs_[program]) continue;
    const uint32_t slot = upload(*mesh);
    const Mat4 model = d->drawMatrix();
    const float depth = glm::dot(Vec3(model[3]) - cameraPos, forward);
    items_.push_back({program, material->transparent(), depth, material, slot,
                      static_cast<uint32_t>(matrices_.size()), order++});
    matrices_.push_back(model);
  }
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) {
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.order < b.order;
    }
    if (a.program != b.program) return a.program < b.program;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.order < b.order;
  });

  Vec3 lightDir(0, -1, 0), lightColor(0), ambient(1);
  if (const Light* light = Light::main()) {
    lightDir = glm::normalize(light->direction());
    lightColor = Vec3(light->color().r, light->color().g, light->color().b) * light->intensity();
    ambient = Vec3(light->ambientColor().r, light->ambientColor().g, light->ambientColor().b) *
              light->ambientIntensity();
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // triangles are clockwise seen from the front
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  bool prepared[kProgramCount] = {};
  int currentProgram = -1;
  const Material* currentMaterial = nullptr;
  uint32_t currentMesh = ~0u;
  for (const DrawItem& item : items_) {
    gl::Program& program = *programs_[item.program];
    const gl::Program::Uniforms& u = program.uniforms();
    if (item.program != currentProgram) {
      glUseProgram(program.id());
      currentProgram = item.program;
      currentMaterial = nullptr;
      if (!prepared[item.program]) {
        prepared[item.program] = true;
        if (u.lightDir >= 0) glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
        if (u.lightColor >= 0) glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
        if (u.ambient >= 0) glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
        if (u.cameraPos >= 0) glUniform3fv(u.cameraPos, 1, glm::value_ptr(cameraPos));
        if (u.fogOn >= 0) glUniform1f(u.fogOn, camera.fog() ? 1.0f : 0.0f);
        SetColor(u.fogColor, camera.fogColor());
        if (u.fogRange >= 0) glUniform2f(u.fogRange, camera.fogStart(), camera.fogEnd());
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

void GlRenderer::drawPasses(Camera& camera) {
  const auto& passes = camera.postRenderPasses();
  int remaining = 0;
  for (const Camera::PostRenderPass& p : passes) remaining += p.enabled && p.material ? 1 : 0;
  int source = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(emptyVao_.id());
  glActiveTexture(GL_TEXTURE0);
  for (size_t i = 0; i < passes.size() && remaining > 0; ++i) {
    const Camera::PostRenderPass& pass = passes[i];
    if (!pass.enabled || !pass.material) continue;
    --remaining;
    if (remaining == 0) {
      glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    } else {
      ensureTarget(targets_[1 - source], width_, height_, false);
      glBindFramebuffer(GL_FRAMEBUFFER, targets_[1 - source].fbo.id());
    }
    glViewport(0, 0, width_, height_);
    if (pass.beforeDraw) pass.beforeDraw(*pass.material);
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
