/*
 * Holds the process-wide tables of content types and reads JSON values into C++ fields with their
 * help. ReadFields checks an object's member names against the field descriptors, then hands each
 * value to its field's own reader. Float arrays and colour channels pass through ReadNumber for
 * range checks, while ReadEnum looks its names up in the registry. Every failure throws through
 * the ReadContext, whose scopes supply the field path, so targets may be left partly filled.
 */
#include "engine/content/Registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::content {

// Built on first use, so code that registers types during static initialization does not depend on
// the order of source files.
Registry& Registry::instance() {
  static Registry r;
  return r;
}

// A second registration under the same name replaces the first in its slot, so names stay unique
// and keep their order.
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
  // Must run before the next line, which moves the name away with the rest of the record.
  TypeNames::Register(type.type, type.name);
  assets_.insert_or_assign(type.type, std::move(type));
}

// Works only on a type already added; adding the type again replaces the whole record, this flag
// included.
void Registry::markSecret(std::type_index type) {
  if (auto it = assets_.find(type); it != assets_.end()) it->second.secret = true;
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

std::vector<const AssetType*> Registry::assetTypes() const {
  std::vector<const AssetType*> types;
  for (const auto& [key, type] : assets_) types.push_back(&type);
  return types;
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

// With no tags registered, every tag counts as known.
bool Registry::isKnownTag(const std::string& tag) const {
  return tags_.empty() || std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// Names are checked before anything is written, so an unknown member leaves the target untouched.
// Values are then read in descriptor order, not file order, and a bad one leaves the earlier
// fields already set.
void ReadFields(void* target, const std::vector<FieldInfo>& fields, const Json& object,
                ReadContext& ctx, std::initializer_list<const char*> ignored, bool partial) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    if (std::any_of(ignored.begin(), ignored.end(), [&](const char* i) { return key == i; }))
      continue;
    if (std::none_of(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == key; })) {
      FieldScope scope(ctx, ctx.showName(key));
      ctx.fail("unknown field");
    }
  }
  for (const FieldInfo& f : fields) {
    FieldScope scope(ctx, f.name);
    auto it = object.find(f.name);
    if (it == object.end()) {
      // An absent field keeps the value the target already has. `partial` excuses absence only: a
      // required field given as null still fails below.
      if (f.required && !partial) ctx.fail("missing required field");
      continue;
    }
    // A required field is what the code cannot do without: "none" is no answer.
    if (f.required && it->is_null()) ctx.fail("null where a value is required");
    f.read(target, *it, ctx);
  }
}

double ReadNumber(const Json& j, double limit, ReadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number, found " + ctx.show(j));
  const double v = j.get<double>();
  // Comes before the limit test, which infinity would fail with a less exact message and NaN would
  // pass, since comparing it is false.
  if (!std::isfinite(v)) ctx.fail("the number is beyond any range");
  if (std::fabs(v) > limit)
    ctx.fail("the number" + ctx.quoted(j) + " is beyond the range of the field (" +
             fmt::format("{:g}", limit) + ")");
  return v;
}

void CheckExtent(const Vec3& v, const char* what, ReadContext& ctx) {
  for (float c : {v.x, v.y, v.z})
    if (std::fabs(c) > kMaxExtent)
      ctx.fail(fmt::format(
          "{} beyond {:.0f} units ({:g}, {:g}, {:g}): nothing of the game is that far out", what,
          kMaxExtent, v.x, v.y, v.z));
}

// `out` must have room for `count` floats. They are stored one by one, so a failure at index 2
// leaves 0 and 1 written.
void ReadFloats(const Json& j, float* out, size_t count, ReadContext& ctx) {
  if (!j.is_array() || j.size() != count)
    ctx.fail("expected an array of " + std::to_string(count) + " numbers, found " + ctx.show(j));
  for (size_t i = 0; i < count; ++i) {
    // Checked outside the index scope: a wrong type reports the whole array under the field's
    // name, a range error the single element.
    if (!j[i].is_number()) ctx.fail("expected numbers, found " + ctx.show(j));
    FieldScope scope(ctx, i);
    out[i] = static_cast<float>(ReadNumber(j[i], std::numeric_limits<float>::max(), ctx));
  }
}

// `out` is assigned only once every channel has been read, so a bad colour leaves it unchanged.
void ReadColor(const Json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const std::string bad = "bad colour " + (ctx.redact ? ctx.show(j) : "'" + s + "'") +
                            ": expected #RRGGBB or #RRGGBBAA";
    auto hex = [&](size_t at) -> float {
      int v = 0;
      for (size_t i = at; i < at + 2; ++i) {
        const char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                     : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) ctx.fail(bad);
        v = v * 16 + d;
      }
      return static_cast<float>(v) / 255.0f;
    };
    // Must precede the hex() calls, which index the string without checking its length.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.fail(bad);
    // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because there is no
    // fourth pair.
    out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    ctx.fail("expected a colour as \"#RRGGBB\" or [r, g, b(, a)], found " + ctx.show(j));
  // Array channels are taken as they are, neither divided by 255 nor clamped; with three, alpha
  // stays 1.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.fail("expected colour channels as numbers, found " + ctx.show(j));
    FieldScope scope(ctx, i);
    c[i] = static_cast<float>(ReadNumber(j[i], std::numeric_limits<float>::max(), ctx));
  }
  out = {c[0], c[1], c[2], c[3]};
}

long long ReadEnum(const Json& j, std::type_index type, ReadContext& ctx) {
  const EnumType* e = Registry::instance().enumByType(type);
  if (j.is_number_integer()) {
    // The parser stores non-negative integers as unsigned. One above the signed maximum would wrap
    // to a negative number below and might match a real value.
    if (j.is_number_unsigned() &&
        j.get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
      ctx.fail("no " + (e ? e->name : std::string("enumeration")) + " has the value" +
               ctx.quoted(j));
    const long long v = j.get<long long>();
    // Without a registered table any integer in range is accepted, as there is nothing to compare
    // it with.
    if (e && std::none_of(e->values.begin(), e->values.end(), [v](auto& p) { return p.second == v; }))
      ctx.fail("no " + e->name + " has the value" + ctx.quoted(j));
    return v;
  }
  // Names need the table, so past this line `e` is not null.
  if (!j.is_string() || !e) ctx.fail("expected an enumeration value, found " + ctx.show(j));
  const std::string name = j.get<std::string>();
  for (auto& [n, v] : e->values)
    if (n == name) return v;
  // Reached only when no name matched exactly, case included; fail() throws, so no return follows.
  std::string known;
  for (auto& [n, v] : e->values) known += (known.empty() ? "" : ", ") + n;
  const std::string shown = ctx.redact ? ctx.show(j) : "'" + name + "'";
  ctx.fail(shown + " is not a " + e->name + " (one of: " + known + ")");
}

}  // namespace engine::content
