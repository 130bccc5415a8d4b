/*
 * Builds shader programs from source and finds their uniform locations. Build() compiles both
 * stages, links them and then looks up the fixed uniforms; the first failing step ends it with a
 * null result and a log naming that step. The owning wrappers free whatever GL objects exist by
 * then.
 */
#include "engine/render/GlProgram.h"

#include <algorithm>

namespace engine::render::gl {
namespace {

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  // The reported length counts the terminating zero and is 0 without a log, hence the minimum of 1
  // above; going through c_str() drops the padding.
  return log.c_str();
}

ShaderObject Compile(GLenum type, const char* source, std::string* log) {
  ShaderObject shader(glCreateShader(type));
  glShaderSource(shader.id(), 1, &source, nullptr);
  glCompileShader(shader.id());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.id(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (log)
      *log = (type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
             ShaderLog(shader.id());
    return {};
  }
  return shader;
}

}  // namespace

std::unique_ptr<Program> Program::Build(std::string_view name, const char* vertexSource,
                                        const char* fragmentSource, std::string* log) {
  ShaderObject vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (!vs) return nullptr;
  ShaderObject fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!fs) return nullptr;
  std::unique_ptr<Program> p(new Program());
  p->name_ = name;
  p->program_ = ProgramObject(glCreateProgram());
  glAttachShader(p->program_.id(), vs.id());
  glAttachShader(p->program_.id(), fs.id());
  glLinkProgram(p->program_.id());
  GLint ok = GL_FALSE;
  glGetProgramiv(p->program_.id(), GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(p->program_.id(), GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(p->program_.id(), length, nullptr, text.data());
    if (log) *log = "link: " + std::string(text.c_str());
    return nullptr;
  }
  // GL keeps a deleted shader alive while it is attached, so detaching lets both go when vs and fs
  // leave scope.
  glDetachShader(p->program_.id(), vs.id());
  glDetachShader(p->program_.id(), fs.id());
  Uniforms& u = p->uniforms_;
  // Each program is asked for the same names; those it does not use give -1, which glUniform calls
  // ignore.
  u.mvp = p->uniform("u_mvp");
  u.model = p->uniform("u_model");
  u.normalMatrix = p->uniform("u_normalMatrix");
  u.color = p->uniform("u_color");
  u.lightDir = p->uniform("u_lightDir");
  u.lightColor = p->uniform("u_lightColor");
  u.ambient = p->uniform("u_ambient");
  u.cameraPos = p->uniform("u_cameraPos");
  u.fogColor = p->uniform("u_fogColor");
  u.fogRange = p->uniform("u_fogRange");
  u.fogOn = p->uniform("u_fogOn");
  u.image = p->uniform("u_image");
  u.screen = p->uniform("u_screen");
  u.groundAmbient = p->uniform("u_groundAmbient");
  u.lightVP = p->uniform("u_lightVP");
  u.normalOffset = p->uniform("u_normalOffset");
  u.shadowMap = p->uniform("u_shadowMap");
  u.shadowStrength = p->uniform("u_shadowStrength");
  return p;
}

// Names that are not found are remembered too, as -1, so they are not looked up again. Locations
// stay valid because the program is linked only once, in Build().
GLint Program::floatParameter(const std::string& name) {
  for (const Param& p : params_)
    if (p.name == name) return p.location;
  const GLint location = uniform(name.c_str());
  params_.push_back({name, location});
  return location;
}

}  // namespace engine::render::gl
