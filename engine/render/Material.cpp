/*
 * Implements material identity, named float parameters and reading from content. Each material
 * takes a serial when constructed, while its version counts setting changes. A field in content
 * either names an asset or describes a material inline, and inline descriptions go through the
 * engine's resources so that equal ones are shared.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <limits>

#include "engine/content/Resources.h"

namespace engine {

uint64_t Material::NextSerial() {
  static std::atomic<uint64_t> next{0};
  // Pre-increment makes the first serial 1, and the atomic keeps serials unique when threads
  // create materials at once.
  return ++next;
}

std::shared_ptr<Material> Material::clone() const {
  // Construction gives the copy its own serial and a version of 0; the settings are then copied
  // directly, so they do not count as changes.
  auto copy = std::make_shared<Material>(shader_, color_);
  copy->doubleSided_ = doubleSided_;
  copy->transparent_ = transparent_;
  copy->floats_ = floats_;
  return copy;
}

void Material::SetFloat(std::string_view name, float value) {
  for (FloatParam& p : floats_)
    if (p.name == name) {
      // Storing an equal value leaves the version alone, so setting the same number every frame
      // causes no redraw.
      if (p.value != value) ++version_;
      p.value = value;
      return;
    }
  // A new name counts as a change even with value 0, because HasFloat and the GetFloat fallback
  // now answer differently.
  ++version_;
  floats_.push_back({std::string(name), value});
}

float Material::GetFloat(std::string_view name, float fallback) const {
  for (const FloatParam& p : floats_)
    if (p.name == name) return p.value;
  return fallback;
}

bool Material::HasFloat(std::string_view name) const {
  for (const FloatParam& p : floats_)
    if (p.name == name) return true;
  return false;
}

void Material::Reflect(content::Fields<Material>& f) {
  f.optional("shader", &Material::shader_)
      .optional("color", &Material::color_)
      .optional("doubleSided", &Material::doubleSided_)
      .optional("transparent", &Material::transparent_)
      .custom("floats", false, [](Material& m, const content::Json& j, content::ReadContext& ctx) {
        if (!j.is_object()) ctx.fail("expected an object of named numbers, found " + ctx.show(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
          // Scoped per entry, so a problem is reported against the parameter's own name.
          content::FieldScope scope(ctx, it.key());
          m.SetFloat(it.key(), static_cast<float>(content::ReadNumber(
                                   *it, std::numeric_limits<float>::max(), ctx)));
        }
      });
}

namespace content {

std::shared_ptr<Material> ReadMaterial(const Json& value, ReadContext& ctx) {
  if (value.is_string())
    return std::static_pointer_cast<Material>(
        LoadAssetForField(typeid(Material), value.get<std::string>(), ctx));
  if (!value.is_object())
    ctx.fail("expected a Material asset name or a material description, found " + ctx.show(value));
  // Shared by the description: equal inline materials are one material while anyone uses
  // it. Read alone (no engine), a description is a material of its own.
  const auto read = [&value, &ctx] {
    // The field list is built on the first inline read and reused by later ones.
    static const std::vector<FieldInfo> fields = FieldsOf<Material>();
    auto material = std::make_shared<Material>();
    ReadFields(material.get(), fields, value, ctx);
    return material;
  };
  if (!ctx.hasResources()) return read();
  // The description's JSON text is the sharing key, and read is handed over to build the material.
  return ctx.resources().Shared<Material>(value.dump(), read);
}

}  // namespace content

void RegisterMaterialAssetType() {
  content::Registry::instance().enumeration<Shader>(
      "Shader", {{"Lit", Shader::Lit}, {"Unlit", Shader::Unlit}, {"Fade", Shader::Fade}});
  content::Registry::instance().asset<Material>("Material", "materials");
}

}  // namespace engine
