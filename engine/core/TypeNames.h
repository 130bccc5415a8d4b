#pragma once
// Readable names of C++ types, for logs and error messages. Registered names (the content
// registry registers the names scenes use) win over the compiler's demangled names.
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class TypeNames {
 public:
  static void Register(std::type_index type, std::string name);
  static const std::string& Of(std::type_index type);
  template <class T>
  static const std::string& Of(const T& object) {
    return Of(std::type_index(typeid(object)));
  }
  template <class T>
  static const std::string& Of() {
    return Of(std::type_index(typeid(T)));
  }
  static std::string Demangle(const char* mangled);
};

}  // namespace engine
