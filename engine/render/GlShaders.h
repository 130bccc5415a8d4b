#pragma once
// The renderer's GLSL ES 300 shaders, kept in the binary so a run needs no shader files.
//
// Surfaces: one vertex shader; lit surfaces are lit by one directional light and a
// hemispheric ambient term (sky colour on faces turned up, ground colour on faces turned
// down), unlit ones show the colour; both multiply in vertex colours (where generated
// meshes bake their ambient occlusion) and apply linear distance fog when asked. Back faces
// of double-sided materials are lit as if they faced the viewer. Surface sources have no
// #version line: the renderer puts "#version 300 es", "#define LIT" for lit surfaces and,
// for those that receive shadows, "#define RECEIVE_SHADOWS" in front. Shadows: the depth
// shader fills the light's shadow map; receivers look it up once with hardware-compared
// linear filtering for soft edges. Passes: a full-screen triangle made from gl_VertexID (no vertex buffer) drawing the
// camera's image through the fade or the tint.
namespace engine::render::shaders {

inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
uniform mat4 u_model;
uniform vec4 u_color;
uniform vec3 u_cameraPos;
uniform vec2 u_fogRange;
uniform float u_fogOn;
out vec4 v_color;
out float v_fog;
#ifdef LIT
uniform mat3 u_normalMatrix;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_groundAmbient;
// The light a face gets, for its front (xyz of base/direct) and, for double-sided
// materials, its back: the ambient part and the part shadows take away.
out vec3 v_baseFront;
out vec3 v_directFront;
out vec3 v_baseBack;
out vec3 v_directBack;
#endif
#ifdef RECEIVE_SHADOWS
// World to shadow-map coordinates (xy in 0..1, z the depth to compare).
uniform mat4 u_lightVP;
// How far the lookup moves off the surface along its normal, in world units: about a
// texel of the map, which keeps lit faces free of acne without detaching shadows.
uniform float u_normalOffset;
out vec3 v_shadow;
#endif
void main() {
  vec3 world = (u_model * vec4(a_position, 1.0)).xyz;
  v_color = u_color * a_color;
  v_fog = 0.0;
  if (u_fogOn > 0.5) {
    float d = distance(world, u_cameraPos);
    v_fog = clamp((d - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 1e-4), 0.0, 1.0);
  }
#ifdef LIT
  vec3 n = normalize(u_normalMatrix * a_normal);
  float lambert = max(dot(n, -u_lightDir), 0.0);
  v_baseFront = v_color.rgb * mix(u_groundAmbient, u_ambient, n.y * 0.5 + 0.5);
  v_directFront = v_color.rgb * u_lightColor * lambert;
  v_baseBack = v_color.rgb * mix(u_groundAmbient, u_ambient, 0.5 - n.y * 0.5);
  v_directBack = v_color.rgb * u_lightColor * max(dot(n, u_lightDir), 0.0);
#endif
#ifdef RECEIVE_SHADOWS
  v_shadow = (u_lightVP * vec4(world + n * u_normalOffset, 1.0)).xyz;
#endif
  gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

// Meshes are flat-shaded, so lighting is worked out per vertex; a fragment only takes
// the shadow away from the direct light and applies the fog.
inline constexpr const char* kLitFragment =
    "precision highp float;\n"
    "in vec4 v_color;\n"
    "in float v_fog;\n"
    "in vec3 v_baseFront;\n"
    "in vec3 v_directFront;\n"
    "in vec3 v_baseBack;\n"
    "in vec3 v_directBack;\n"
    "uniform vec4 u_fogColor;\n"
    "#ifdef RECEIVE_SHADOWS\n"
    "in vec3 v_shadow;\n"
    "uniform highp sampler2DShadow u_shadowMap;\n"
    "uniform float u_shadowStrength;\n"
    // One lookup of a depth-compare texture with linear filtering compares the 2 x 2
    // texels around it and blends the results: a soft edge a texel wide.
    "float lightReaches() {\n"
    "  if (any(lessThan(v_shadow, vec3(0.0))) || any(greaterThan(v_shadow, vec3(1.0))))\n"
    "    return 1.0;\n"
    "  return 1.0 - u_shadowStrength * (1.0 - texture(u_shadowMap, v_shadow));\n"
    "}\n"
    "#endif\n"
    "out vec4 o_color;\n"
    "void main() {\n"
    "  vec3 base = gl_FrontFacing ? v_baseFront : v_baseBack;\n"
    "  vec3 direct = gl_FrontFacing ? v_directFront : v_directBack;\n"
    "#ifdef RECEIVE_SHADOWS\n"
    "  direct *= lightReaches();\n"
    "#endif\n"
    "  vec3 rgb = min(base + direct, vec3(1.0));\n"
    "  o_color = vec4(mix(rgb, u_fogColor.rgb, v_fog), v_color.a);\n"
    "}\n";

inline constexpr const char* kUnlitFragment =
    "precision highp float;\n"
    "in vec4 v_color;\n"
    "in float v_fog;\n"
    "uniform vec4 u_fogColor;\n"
    "out vec4 o_color;\n"
    "void main() {\n"
    "  o_color = vec4(mix(v_color.rgb, u_fogColor.rgb, v_fog), v_color.a);\n"
    "}\n";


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
