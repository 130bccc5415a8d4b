#include "engine/content/Registry.h"

#include <algorithm>

namespace engine::content {

Registry& Registry::instance() {
  static Registry r;
  return r;
}

void Registry::addComponent(ComponentType type) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const ComponentType& c) { return c.name == type.name; });
  if (it != components_.end()) {
    *it = std::move(type);
  } else {
    components_.push_back(std::move(type));
  }
}

void Registry::addAsset(AssetType type) {
  TypeNames::Register(type.type, type.name);
  assets_.insert_or_assign(type.type, std::move(type));
}

const ComponentType* Registry::findComponent(std::string_view name) const {
  for (const ComponentType& c : components_)
    if (c.name == name) return &c;
  return nullptr;
}

const AssetType* Registry::assetByType(std::type_index type) const {
  auto it = assets_.find(type);
  return it == assets_.end() ? nullptr : &it->second;
}

const EnumType* Registry::enumByType(std::type_index type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::componentNames() const {
  std::vector<std::string> names;
  for (const ComponentType& c : components_) names.push_back(c.name);
  return names;
}

bool Registry::isKnownTag(const std::string& tag) const {
  return tags_.empty() || std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void ReadFields(void* target, const std::vector<FieldInfo>& fields, const Json& object,
                ReadContext& ctx, std::initializer_list<const char*> ignored, bool partial) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    if (std::any_of(ignored.begin(), ignored.end(), [&](const char* i) { return key == i; }))
      continue;
    if (std::none_of(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == key; })) {
      FieldScope scope(ctx, key);
      ctx.fail("unknown field");
    }
  }
  for (const FieldInfo& f : fields) {
    FieldScope scope(ctx, f.name);
    auto it = object.find(f.name);
    if (it == object.end()) {
      if (f.required && !partial) ctx.fail("missing required field");
      continue;
    }
    f.read(target, *it, ctx);
  }
}

void ReadFloats(const Json& j, float* out, size_t count, ReadContext& ctx) {
  if (!j.is_array() || j.size() != count)
    ctx.fail("expected an array of " + std::to_string(count) + " numbers, found " + j.dump());
  for (size_t i = 0; i < count; ++i) {
    if (!j[i].is_number()) ctx.fail("expected numbers, found " + j.dump());
    out[i] = j[i].get<float>();
  }
}

void ReadColor(const Json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    auto hex = [&](size_t at) -> float {
      int v = 0;
      for (size_t i = at; i < at + 2; ++i) {
        const char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                     : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) ctx.fail("bad colour '" + s + "': expected #RRGGBB or #RRGGBBAA");
        v = v * 16 + d;
      }
      return static_cast<float>(v) / 255.0f;
    };
    if (s.size() != 7 && s.size() != 9) ctx.fail("bad colour '" + s + "': expected #RRGGBB or #RRGGBBAA");
    if (s[0] != '#') ctx.fail("bad colour '" + s + "': expected #RRGGBB or #RRGGBBAA");
    out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    ctx.fail("expected a colour as \"#RRGGBB\" or [r, g, b(, a)], found " + j.dump());
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.fail("expected colour channels as numbers, found " + j.dump());
    c[i] = j[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
}

long long ReadEnum(const Json& j, std::type_index type, ReadContext& ctx) {
  const EnumType* e = Registry::instance().enumByType(type);
  if (j.is_number_integer()) {
    const long long v = j.get<long long>();
    if (e && std::none_of(e->values.begin(), e->values.end(), [v](auto& p) { return p.second == v; }))
      ctx.fail("no " + e->name + " has the value " + std::to_string(v));
    return v;
  }
  if (!j.is_string() || !e) ctx.fail("expected an enumeration value, found " + j.dump());
  const std::string name = j.get<std::string>();
  for (auto& [n, v] : e->values)
    if (n == name) return v;
  std::string known;
  for (auto& [n, v] : e->values) known += (known.empty() ? "" : ", ") + n;
  ctx.fail("'" + name + "' is not a " + e->name + " (one of: " + known + ")");
}

}  // namespace engine::content
