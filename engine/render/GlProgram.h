#pragma once
// A linked GLSL ES 300 program and the locations of the uniforms the renderer sets. Named
// float parameters of materials are looked up once per name and remembered, so setting
// them every frame costs no string work beyond a comparison.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/GlObjects.h"

namespace engine::render::gl {

class Program {
 public:
  // Compiles and links; on failure returns nullptr and puts the compiler's log in `log`.
  static std::unique_ptr<Program> Build(std::string_view name, const char* vertexSource,
                                        const char* fragmentSource, std::string* log);

  GLuint id() const { return program_.id(); }
  const std::string& name() const { return name_; }
  // -1 when the program has no such uniform (it is then simply not set).
  GLint uniform(const char* name) const { return glGetUniformLocation(program_.id(), name); }
  GLint floatParameter(const std::string& name);

  struct Uniforms {
    GLint mvp = -1, model = -1, normalMatrix = -1, color = -1;
    GLint lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1;
    GLint fogColor = -1, fogRange = -1, fogOn = -1;
    GLint image = -1, screen = -1;
    GLint groundAmbient = -1, lightVP = -1, normalOffset = -1;
    GLint shadowMap = -1, shadowStrength = -1;
  };
  const Uniforms& uniforms() const { return uniforms_; }

 private:
  Program() = default;
  std::string name_;
  ProgramObject program_;
  Uniforms uniforms_;
  struct Param {
    std::string name;
    GLint location;
  };
  std::vector<Param> params_;
};

}  // namespace engine::render::gl
