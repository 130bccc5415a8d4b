#pragma once
// How a surface or a full-screen pass is drawn: a shader choice, a colour and named float
// parameters ("_Value" for the fade). Materials are shared by reference; the renderer sorts
// draws by material, so objects that share one are drawn together.
//
// Shaders:
//   Lit     flat-shaded by the scene's directional light plus its ambient term (the default)
//   Unlit   the colour as it is
//   Fade    a full-screen pass: mixes the image towards the colour by "_Value" (0 leaves
//           the image unchanged, 1 covers it with the colour)
// Surface shaders multiply the colour by the mesh's vertex colours; a colour with alpha
// below 1 (or `transparent`) is blended and drawn after the opaque surfaces, far to near.
// Used as a pass, a surface shader tints the image by the colour.
//
// As content, <content>/materials/<Name>.json holds
//   {"type": "Material", "shader": "Lit", "color": "#8BD17C", "floats": {"_Value": 0},
//    "doubleSided": false, "transparent": false}
// and a mesh renderer may give the same fields inline.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/core/Math.h"

namespace engine {

enum class Shader { Lit, Unlit, Fade };

class Material final : public Asset {
 public:
  Material() = default;
  explicit Material(Shader shader, const Color& color = {}) : shader_(shader), color_(color) {}
  static std::shared_ptr<Material> Create(Shader shader, const Color& color = {}) {
    return std::make_shared<Material>(shader, color);
  }
  // A copy with the same settings, for an object that changes its own.
  std::shared_ptr<Material> clone() const;

  Shader shader() const { return shader_; }
  void setShader(Shader shader) {
    version_ += shader_ != shader ? 1 : 0;
    shader_ = shader;
  }
  const Color& color() const { return color_; }
  void setColor(const Color& color) {
    version_ += !(color_ == color) ? 1 : 0;
    color_ = color;
  }
  bool doubleSided() const { return doubleSided_; }
  void setDoubleSided(bool on) {
    version_ += doubleSided_ != on ? 1 : 0;
    doubleSided_ = on;
  }
  bool transparent() const { return transparent_ || color_.a < 1.0f; }
  void setTransparent(bool on) {
    version_ += transparent_ != on ? 1 : 0;
    transparent_ = on;
  }

  void SetFloat(std::string_view name, float value);
  // The parameter's value, or `fallback` when it was never set.
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  bool HasFloat(std::string_view name) const;

  struct FloatParam {
    std::string name;
    float value;
  };
  const std::vector<FloatParam>& floats() const { return floats_; }

  // Creation number: the renderer groups draws by it, so the draw order of a frame is the
  // same from run to run (heap addresses are not).
  uint64_t serial() const { return serial_; }
  // Counts the changes of any setting: the renderer redraws what shows a changed material.
  uint64_t version() const { return version_; }

  static void Reflect(content::Fields<Material>& f);

 private:
  static uint64_t NextSerial();
  uint64_t serial_ = NextSerial();
  uint64_t version_ = 0;
  Shader shader_ = Shader::Lit;
  Color color_{};
  bool doubleSided_ = false;
  bool transparent_ = false;
  std::vector<FloatParam> floats_;
};

namespace content {
// Reads a material field: the name of a Material asset, or an inline description (the
// asset's fields without "type"). Inline materials with equal settings are one shared
// material, so they batch together.
std::shared_ptr<Material> ReadMaterial(const Json& value, ReadContext& ctx);
}  // namespace content

// Registers Material and its Shader names (part of RegisterRenderContentTypes).
void RegisterMaterialAssetType();

}  // namespace engine
