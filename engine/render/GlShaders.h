#pragma once
// The renderer's GLSL ES 300 shaders, kept in the binary so a run needs no shader files.
//
// Surfaces: one vertex shader; the lit fragment shader lights by one directional light and
// a hemispheric ambient term (sky colour on faces turned up, ground colour on faces turned
// down), the unlit one shows the colour; both multiply in vertex colours (where generated
// meshes bake their ambient occlusion) and apply linear distance fog when asked. Back faces
// of double-sided materials are lit as if they faced the viewer. Surface sources have no
// #version line: the renderer puts "#version 300 es" and, for surfaces that receive
// shadows, "#define RECEIVE_SHADOWS" in front. Shadows: the depth shader fills the light's
// shadow map; receivers look it up with two filtered (hardware-compared) taps for soft
// edges. Passes: a full-screen triangle made from gl_VertexID (no vertex buffer) drawing the
// camera's image through the fade or the tint.
namespace engine::render::shaders {

inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
out vec3 v_normal;
out vec4 v_color;
out vec3 v_world;
#ifdef RECEIVE_SHADOWS
// World to shadow-map coordinates (xy in 0..1, z the depth to compare).
uniform mat4 u_lightVP;
// How far the lookup moves off the surface along its normal, in world units: about a
// texel of the map, which keeps lit faces free of acne without detaching shadows.
uniform float u_normalOffset;
out vec3 v_shadow;
#endif
void main() {
  v_world = (u_model * vec4(a_position, 1.0)).xyz;
  v_normal = u_normalMatrix * a_normal;
  v_color = a_color;
#ifdef RECEIVE_SHADOWS
  v_shadow = (u_lightVP * vec4(v_world + normalize(v_normal) * u_normalOffset, 1.0)).xyz;
#endif
  gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

#define RAILSKETCH_FOG_GLSL                                                                     \
  "uniform vec3 u_cameraPos;\n"                                                                 \
  "uniform vec4 u_fogColor;\n"                                                                  \
  "uniform vec2 u_fogRange;\n"                                                                  \
  "uniform float u_fogOn;\n"                                                                    \
  "vec3 applyFog(vec3 rgb) {\n"                                                                 \
  "  if (u_fogOn < 0.5) return rgb;\n"                                                          \
  "  float d = distance(v_world, u_cameraPos);\n"                                               \
  "  float f = clamp((d - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 1e-4), 0.0, 1.0);\n" \
  "  return mix(rgb, u_fogColor.rgb, f);\n"                                                     \
  "}\n"

inline constexpr const char* kLitFragment =
    "precision highp float;\n"
    "in vec3 v_normal;\n"
    "in vec4 v_color;\n"
    "in vec3 v_world;\n"
    "uniform vec4 u_color;\n"
    "uniform vec3 u_lightDir;\n"
    "uniform vec3 u_lightColor;\n"
    "uniform vec3 u_ambient;\n"
    "uniform vec3 u_groundAmbient;\n"
    "#ifdef RECEIVE_SHADOWS\n"
    "in vec3 v_shadow;\n"
    "uniform highp sampler2DShadow u_shadowMap;\n"
    "uniform vec2 u_shadowTexel;\n"
    "uniform float u_shadowStrength;\n"
    // Each tap compares the 2 x 2 texels around it and blends them (linear filtering of a
    // depth-compare texture); two taps on a diagonal, a texel apart, soften the edge over
    // about three texels at half the cost of four.
    "float lightReaches() {\n"
    "  if (any(lessThan(v_shadow, vec3(0.0))) || any(greaterThan(v_shadow, vec3(1.0))))\n"
    "    return 1.0;\n"
    "  vec2 o = u_shadowTexel * 0.65;\n"
    "  float s = texture(u_shadowMap, vec3(v_shadow.xy + vec2(-o.x, -o.y), v_shadow.z));\n"
    "  s += texture(u_shadowMap, vec3(v_shadow.xy + vec2(o.x, o.y), v_shadow.z));\n"
    "  return 1.0 - u_shadowStrength * (1.0 - 0.5 * s);\n"
    "}\n"
    "#endif\n" RAILSKETCH_FOG_GLSL
    "out vec4 o_color;\n"
    "void main() {\n"
    "  vec3 n = normalize(v_normal);\n"
    "  if (!gl_FrontFacing) n = -n;\n"
    "  float lambert = max(dot(n, -u_lightDir), 0.0);\n"
    "#ifdef RECEIVE_SHADOWS\n"
    "  if (lambert > 0.0) lambert *= lightReaches();\n"
    "#endif\n"
    "  vec3 ambient = mix(u_groundAmbient, u_ambient, n.y * 0.5 + 0.5);\n"
    "  vec4 albedo = u_color * v_color;\n"
    "  vec3 rgb = albedo.rgb * (ambient + u_lightColor * lambert);\n"
    "  o_color = vec4(applyFog(min(rgb, vec3(1.0))), albedo.a);\n"
    "}\n";

inline constexpr const char* kUnlitFragment =
    "precision highp float;\n"
    "in vec3 v_normal;\n"
    "in vec4 v_color;\n"
    "in vec3 v_world;\n"
    "uniform vec4 u_color;\n" RAILSKETCH_FOG_GLSL
    "out vec4 o_color;\n"
    "void main() {\n"
    "  vec4 albedo = u_color * v_color;\n"
    "  o_color = vec4(applyFog(albedo.rgb), albedo.a);\n"
    "}\n";

#undef RAILSKETCH_FOG_GLSL

// The shadow map: depth only.
inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

inline constexpr const char* kFullScreenVertex = R"(#version 300 es
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kFadeFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_image;
uniform vec4 u_color;
uniform float _Value;
out vec4 o_color;
void main() {
  vec3 image = texture(u_image, v_uv).rgb;
  o_color = vec4(mix(image, u_color.rgb, clamp(_Value, 0.0, 1.0)), 1.0);
}
)";

inline constexpr const char* kTintFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_image;
uniform vec4 u_color;
out vec4 o_color;
void main() {
  o_color = vec4(texture(u_image, v_uv).rgb * u_color.rgb, 1.0);
}
)";

// UI: positions in pixels (origin bottom-left). Mode 0 is a rounded rectangle drawn from its
// signed distance (uv is the offset from the centre in pixels, params.xy the half size,
// params.z the corner radius); mode 1 a glyph from the atlas (alpha in the red channel);
// mode 2 an image.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_params;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_params;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_params = a_params;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_params;
uniform sampler2D u_image;
out vec4 o_color;
void main() {
  if (v_params.w < 0.5) {
    float r = v_params.z;
    vec2 q = abs(v_uv) - (v_params.xy - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    o_color = vec4(v_color.rgb, v_color.a * clamp(0.5 - d, 0.0, 1.0));
  } else if (v_params.w < 1.5) {
    o_color = vec4(v_color.rgb, v_color.a * texture(u_image, v_uv).r);
  } else {
    o_color = texture(u_image, v_uv) * v_color;
  }
}
)";

}  // namespace engine::render::shaders
