#pragma once
// How each C++ field type is read from JSON. Included by Registry.h; not for direct use.
//
//   bool, integers, float, double, std::string   JSON booleans, integers, numbers, strings
//   Vec2/Vec3/Vec4                               [x, y(, z(, w))]
//   Quat                                         Euler angles in degrees [x, y, z]
//   Color                                        "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1
//   registered enumerations                      the value's name (or its number)
//   std::vector<T>                               arrays
//   std::optional<T>                             the value, or null
//   Handle<GameObject>, Handle<Transform>,
//   Handle<SomeComponent>                        "objectId" or "objectId/Child/Path"; null for none
//   std::shared_ptr<SomeAsset>                   the asset's name; null for none
//   a class with Reflect                         an object with those fields
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine::content {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct HandleTarget;
template <class T>
struct HandleTarget<Handle<T>> {
  using type = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

std::shared_ptr<Asset> LoadAssetForField(std::type_index type, const std::string& name,
                                         ReadContext& ctx);
void ReadColor(const Json& j, Color& out, ReadContext& ctx);
long long ReadEnum(const Json& j, std::type_index type, ReadContext& ctx);
void ReadFloats(const Json& j, float* out, size_t count, ReadContext& ctx);
// A finite number no larger in magnitude than `limit` (the largest value of the field's
// type), so nothing authored turns into infinity on the way in.
double ReadNumber(const Json& j, double limit, ReadContext& ctx);

// A coordinate (of a position, a scale, a spline point) beyond this many units is a content
// error: nothing of the game is that far out, so such a value is a typo that would put an
// object out of sight or break the physics.
inline constexpr float kMaxExtent = 10000.0f;
// Fails when a component of `v` is beyond kMaxExtent; `what` names the value ("a position").
void CheckExtent(const Vec3& v, const char* what, ReadContext& ctx);

template <class T>
void ReadValue(const Json& j, T& out, ReadContext& ctx) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) ctx.fail("expected true or false, found " + ctx.show(j));
    out = j.get<bool>();
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<T>(ReadEnum(j, typeid(T), ctx));
  } else if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer()) ctx.fail("expected an integer, found " + ctx.show(j));
    // The parser keeps integers above INT64_MAX unsigned; compare each kind in its own type.
    const bool fits =
        j.is_number_unsigned()
            ? j.get<unsigned long long>() <=
                  static_cast<unsigned long long>(std::numeric_limits<T>::max())
            : j.get<long long>() >= static_cast<long long>(std::numeric_limits<T>::min()) &&
                  (j.get<long long>() <= 0 ||
                   static_cast<unsigned long long>(j.get<long long>()) <=
                       static_cast<unsigned long long>(std::numeric_limits<T>::max()));
    if (!fits)
      ctx.fail("the integer" + ctx.quoted(j) + " is out of range (" +
               std::to_string(std::numeric_limits<T>::min()) + " to " +
               std::to_string(std::numeric_limits<T>::max()) + ")");
    out = j.is_number_unsigned() ? static_cast<T>(j.get<unsigned long long>())
                                 : static_cast<T>(j.get<long long>());
  } else if constexpr (std::is_floating_point_v<T>) {
    out = static_cast<T>(ReadNumber(j, std::numeric_limits<T>::max(), ctx));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) ctx.fail("expected a string, found " + ctx.show(j));
    out = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, Vec2>) {
    ReadFloats(j, &out.x, 2, ctx);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    ReadFloats(j, &out.x, 3, ctx);
  } else if constexpr (std::is_same_v<T, Vec4>) {
    ReadFloats(j, &out.x, 4, ctx);
  } else if constexpr (std::is_same_v<T, Quat>) {
    Vec3 euler;
    ReadFloats(j, &euler.x, 3, ctx);
    out = EulerDegrees(euler);
  } else if constexpr (std::is_same_v<T, Color>) {
    ReadColor(j, out, ctx);
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) ctx.fail("expected an array, found " + ctx.show(j));
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      FieldScope scope(ctx, i);
      ReadValue(j[i], out[i], ctx);
    }
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
    } else {
      typename T::value_type v{};
      ReadValue(j, v, ctx);
      out = std::move(v);
    }
  } else if constexpr (requires { typename HandleTarget<T>::type; }) {
    using Target = typename HandleTarget<T>::type;
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) ctx.fail("expected an object id, found " + ctx.show(j));
    GameObject& go = ctx.resolve(j.get<std::string>());
    if constexpr (std::is_same_v<Target, GameObject>) {
      out = &go;
    } else if constexpr (std::is_same_v<Target, Transform>) {
      out = &go.transform();
    } else {
      Target* c = go.getComponent<Target>();
      if (!c)
        ctx.fail("object '" + go.path() + "' has no " + TypeNames::Of<Target>() + " component");
      out = c;
    }
  } else if constexpr (IsSharedPtr<T>::value) {
    using Target = typename T::element_type;
    static_assert(std::is_base_of_v<Asset, Target>, "shared_ptr fields must hold assets");
    if (j.is_null()) {
      out.reset();
      return;
    }
    if (!j.is_string()) ctx.fail("expected an asset name, found " + ctx.show(j));
    out = std::static_pointer_cast<Target>(LoadAssetForField(typeid(Target), j.get<std::string>(), ctx));
  } else if constexpr (Reflectable<T>) {
    static const std::vector<FieldInfo> fields = FieldsOf<T>();
    if (!j.is_object()) ctx.fail("expected an object, found " + ctx.show(j));
    ReadFields(&out, fields, j, ctx);
  } else {
    static_assert(sizeof(T) == 0, "no content reader for this field type");
  }
}

}  // namespace engine::content
