#pragma once
// The templated half of the Java bridge: each C++ argument becomes a detail::Arg and each
// result type a detail::Kind; the method lookup and the JNI call itself live in Java.cpp, so
// the templates stay thin and every call goes through one checked path.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::android {
namespace detail {

// The JNI letter of each mapped type; kString is java.lang.String, kObject any reference.
enum class Kind : char {
  kVoid = 'V',
  kBool = 'Z',
  kInt = 'I',
  kLong = 'J',
  kFloat = 'F',
  kDouble = 'D',
  kString = 'S',
  kObject = 'L',
};

struct Arg {
  Kind kind = Kind::kObject;
  jvalue value{};
  std::string text;          // kString
  jobject object = nullptr;  // kObject: borrowed from a JavaObject that outlives the call
};

struct Result {
  bool ok = false;  // false when the member was missing or the call threw
  jvalue value{};
  std::string text;
  JavaObject object;
};

inline Arg MakeArg(bool v) {
  Arg a;
  a.kind = Kind::kBool;
  a.value.z = v ? JNI_TRUE : JNI_FALSE;
  return a;
}
inline Arg MakeArg(int32_t v) {
  Arg a;
  a.kind = Kind::kInt;
  a.value.i = v;
  return a;
}
inline Arg MakeArg(int64_t v) {
  Arg a;
  a.kind = Kind::kLong;
  a.value.j = v;
  return a;
}
inline Arg MakeArg(float v) {
  Arg a;
  a.kind = Kind::kFloat;
  a.value.f = v;
  return a;
}
inline Arg MakeArg(double v) {
  Arg a;
  a.kind = Kind::kDouble;
  a.value.d = v;
  return a;
}
inline Arg MakeArg(const std::string& v) {
  Arg a;
  a.kind = Kind::kString;
  a.text = v;
  return a;
}
inline Arg MakeArg(const char* v) { return MakeArg(std::string(v ? v : "")); }
inline Arg MakeArg(const JavaObject& v) {
  Arg a;
  a.kind = Kind::kObject;
  a.object = v.Raw();
  return a;
}

template <class>
inline constexpr bool kUnmapped = false;

template <class R>
constexpr Kind KindOf() {
  if constexpr (std::is_void_v<R>)
    return Kind::kVoid;
  else if constexpr (std::is_same_v<R, bool>)
    return Kind::kBool;
  else if constexpr (std::is_same_v<R, int32_t>)
    return Kind::kInt;
  else if constexpr (std::is_same_v<R, int64_t>)
    return Kind::kLong;
  else if constexpr (std::is_same_v<R, float>)
    return Kind::kFloat;
  else if constexpr (std::is_same_v<R, double>)
    return Kind::kDouble;
  else if constexpr (std::is_same_v<R, std::string>)
    return Kind::kString;
  else if constexpr (std::is_same_v<R, JavaObject>)
    return Kind::kObject;
  else
    static_assert(kUnmapped<R>, "no Java type for this result type");
}

template <class R>
R Take(Result&& r) {
  if constexpr (std::is_void_v<R>)
    return;
  else if constexpr (std::is_same_v<R, bool>)
    return r.value.z == JNI_TRUE;
  else if constexpr (std::is_same_v<R, int32_t>)
    return r.value.i;
  else if constexpr (std::is_same_v<R, int64_t>)
    return r.value.j;
  else if constexpr (std::is_same_v<R, float>)
    return r.value.f;
  else if constexpr (std::is_same_v<R, double>)
    return r.value.d;
  else if constexpr (std::is_same_v<R, std::string>)
    return std::move(r.text);
  else
    return std::move(r.object);
}

// `target` null means a static call on `cls` (a java.lang.Class); `className` names the
// receiver in log lines.
Result CallMethod(jobject target, jobject cls, const std::string& className,
                  const std::string& method, const std::vector<Arg>& args, Kind result);
Result NewObject(const std::string& className, const std::vector<Arg>& args);
Result GetField(jobject target, jobject cls, const std::string& className, const std::string& field,
                Kind result);
// The java.lang.Class named "a.b.C$D" (through the bridge's class loader), or null, logged.
JavaObject FindClass(const std::string& className);

}  // namespace detail

template <class... A>
JavaObject::JavaObject(const std::string& className, const A&... args) {
  *this = detail::NewObject(className, {detail::MakeArg(args)...}).object;
}

template <class R, class... A>
R JavaObject::Call(const std::string& method, const A&... args) const {
  return detail::Take<R>(detail::CallMethod(ref_, nullptr, std::string(), method,
                                            {detail::MakeArg(args)...}, detail::KindOf<R>()));
}

template <class R>
R JavaObject::Get(const std::string& field) const {
  return detail::Take<R>(
      detail::GetField(ref_, nullptr, std::string(), field, detail::KindOf<R>()));
}

template <class R, class... A>
R JavaClass::CallStatic(const std::string& method, const A&... args) const {
  return detail::Take<R>(detail::CallMethod(nullptr, cls_.Raw(), name_, method,
                                            {detail::MakeArg(args)...}, detail::KindOf<R>()));
}

template <class R>
R JavaClass::GetStatic(const std::string& field) const {
  return detail::Take<R>(detail::GetField(nullptr, cls_.Raw(), name_, field, detail::KindOf<R>()));
}

}  // namespace engine::android
