#pragma once
// The types that content files may name, and how their fields are read.
//
// A component or asset class describes its authored fields in a static member
//
//   static void Reflect(engine::content::Fields<Station>& f) {
//     f.required("_direction", &Station::_direction).optional("_jumpPower", &Station::_jumpPower);
//   }
//
// (inside the class, so private members are reachable) and is registered once under the
// name scenes use: Registry::instance().component<Station>("Station"). Required fields must
// be present; optional ones keep the value the constructor gave them; any other member in
// the file is an error. Plain records (a tween's settings) use the same Reflect and need no
// registration; enumerations are registered with their value names.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/content/ReadContext.h"
#include "engine/core/TypeNames.h"

namespace engine {
class Component;
class Asset;
}  // namespace engine

namespace engine::content {

struct FieldInfo {
  std::string name;
  bool required;
  std::function<void(void* object, const Json& value, ReadContext& ctx)> read;
};

template <class T>
void ReadValue(const Json& j, T& out, ReadContext& ctx);

template <class T>
class Fields {
 public:
  template <class F, class C>
  Fields& required(const char* name, F C::*member) {
    return add(name, true, member);
  }
  template <class F, class C>
  Fields& optional(const char* name, F C::*member) {
    return add(name, false, member);
  }
  // A field with its own reading code (a write-only property, a derived value).
  Fields& custom(const char* name, bool required,
                 std::function<void(T& object, const Json& value, ReadContext& ctx)> read) {
    list_.push_back({name, required, [read = std::move(read)](void* o, const Json& j, ReadContext& c) {
                       read(*static_cast<T*>(o), j, c);
                     }});
    return *this;
  }
  std::vector<FieldInfo>& list() { return list_; }

 private:
  template <class F, class C>
  Fields& add(const char* name, bool required, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "member of another class");
    list_.push_back({name, required, [member](void* o, const Json& j, ReadContext& c) {
                       ReadValue(j, static_cast<T*>(o)->*member, c);
                     }});
    return *this;
  }
  std::vector<FieldInfo> list_;
};

template <class T>
concept Reflectable = requires(Fields<T>& f) { T::Reflect(f); };

template <class T>
std::vector<FieldInfo> FieldsOf() {
  Fields<T> f;
  if constexpr (Reflectable<T>) T::Reflect(f);
  return std::move(f.list());
}

// Reads the members of `object` into `target` with the field table; members listed in
// `ignored` belong to the caller (a component's "type", an object's "name"). `partial`
// reads only what is there (an override of fields already set), so nothing is required.
void ReadFields(void* target, const std::vector<FieldInfo>& fields, const Json& object,
                ReadContext& ctx, std::initializer_list<const char*> ignored = {},
                bool partial = false);

struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;
};

struct AssetType {
  std::string name;
  std::type_index type;
  std::string folder;  // under the content root: "resources", "prefabs"
  std::function<std::shared_ptr<Asset>()> make;
  std::vector<FieldInfo> fields;
  // For assets whose whole file is read by their own code (prefabs).
  std::function<void(Asset&, const Json&, ReadContext&)> readWhole;
  // Holds keys, tokens or ids: its errors never show a value (ReadContext::redact).
  bool secret = false;
};

struct EnumType {
  std::string name;
  std::vector<std::pair<std::string, long long>> values;
};

class Registry {
 public:
  static Registry& instance();

  template <class T>
  void component(const std::string& name) {
    TypeNames::Register(typeid(T), name);
    addComponent({name, typeid(T), [] { return std::unique_ptr<Component>(new T()); }, FieldsOf<T>()});
  }
  template <class T>
  void asset(const std::string& name, const std::string& folder = "resources") {
    TypeNames::Register(typeid(T), name);
    addAsset({name, typeid(T), folder, [] { return std::shared_ptr<Asset>(new T()); }, FieldsOf<T>(),
              nullptr});
  }
  void addAsset(AssetType type);
  // Marks a registered asset type as holding secrets (see AssetType::secret).
  void markSecret(std::type_index type);
  // For types whose fields are read through setters written outside the class.
  void addComponentType(ComponentType type) {
    TypeNames::Register(type.type, type.name);
    addComponent(std::move(type));
  }
  template <class E>
  void enumeration(const std::string& name, std::initializer_list<std::pair<const char*, E>> values) {
    EnumType t{name, {}};
    for (auto& [n, v] : values) t.values.emplace_back(n, static_cast<long long>(v));
    enums_.insert_or_assign(std::type_index(typeid(E)), std::move(t));
  }

  const ComponentType* findComponent(std::string_view name) const;
  const AssetType* assetByType(std::type_index type) const;
  // Every registered asset type, in no particular order.
  std::vector<const AssetType*> assetTypes() const;
  const EnumType* enumByType(std::type_index type) const;
  std::vector<std::string> componentNames() const;

  // When set, a tag outside this list is a content error.
  void setKnownTags(std::vector<std::string> tags) { tags_ = std::move(tags); }
  bool isKnownTag(const std::string& tag) const;

 private:
  void addComponent(ComponentType type);
  std::vector<ComponentType> components_;
  std::unordered_map<std::type_index, AssetType> assets_;
  std::unordered_map<std::type_index, EnumType> enums_;
  std::vector<std::string> tags_;
};

}  // namespace engine::content

#include "engine/content/Values.h"
