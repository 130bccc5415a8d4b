// Java objects, classes and calls: method and field lookup through reflection (name, arity,
// assignability of the arguments' run-time classes), cached per class and argument
// signature, and the JNI call itself inside a local frame.
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/android/Java.h"
#include "engine/android/JniSupport.h"

namespace engine::android {
namespace {

using detail::Arg;
using detail::Kind;
using detail::Result;

// Raised in FromGlobal and lowered in the JavaObject destructor. Moves hand the reference over
// without touching the count, and CachedMember's own NewGlobalRef bypasses it. It is atomic
// because handles may be made and dropped on different threads.
std::atomic<int64_t> g_liveGlobalRefs{0};

constexpr jint kModifierStatic = 0x0008;  // java.lang.reflect.Modifier.STATIC
// Local reference capacity asked for by the frames around whole operations. Resolve deletes its
// references as it walks the candidates, so the number in use does not grow with the number of
// methods a class has.
constexpr jint kFrame = 32;

// A resolved member: its id and the JNI letter of its result (or field) type.
struct Member {
  // A method lookup sets `method` and a field lookup sets `field`; the other stays null.
  jmethodID method = nullptr;
  jfieldID field = nullptr;
  // Selects the JNI function in Invoke and ReadField and the allowed conversions in Convert. It
  // stays 'V' for constructors, which have no return type and are run through NewObjectA instead.
  char type = 'V';
};

// Lookups are cached for the life of the process; the class is held by a global reference
// of the cache's own (not counted by LiveGlobalRefs) so the ids stay valid.
std::mutex g_cacheMutex;
// An empty optional records a lookup that failed. Method keys end in an argument list and field
// keys in "#static" or "#field", so a field and a method of the same name do not collide.
std::unordered_map<std::string, std::optional<Member>> g_members;

// The C++ spelling of a kind, for the mismatch message in Convert.
const char* KindName(Kind k) {
  switch (k) {
    case Kind::kVoid:
      return "void";
    case Kind::kBool:
      return "bool";
    case Kind::kInt:
      return "int32_t";
    case Kind::kLong:
      return "int64_t";
    case Kind::kFloat:
      return "float";
    case Kind::kDouble:
      return "double";
    case Kind::kString:
      return "std::string";
    case Kind::kObject:
      return "JavaObject";
  }
  // Outside the switch, which has no default, so a compiler can still warn when a new Kind is not
  // handled above.
  return "?";
}

// The JNI letter of a Class: "int" -> 'I', any reference type -> 'L'.
char LetterOf(const std::string& className) {
  static const std::unordered_map<std::string, char> primitives = {
      {"boolean", 'Z'}, {"byte", 'B'},  {"char", 'C'},   {"short", 'S'}, {"int", 'I'},
      {"long", 'J'},    {"float", 'F'}, {"double", 'D'}, {"void", 'V'}};
  // Array classes are not in the table and so count as reference types.
  const auto it = primitives.find(className);
  return it == primitives.end() ? 'L' : it->second;
}

// Void, string and object kinds all fall to 'L'. Accepts compares these letters exactly, so there
// is no widening of arguments: an int32_t matches an int parameter but not a long one.
char PrimitiveLetter(Kind k) {
  switch (k) {
    case Kind::kBool:
      return 'Z';
    case Kind::kInt:
      return 'I';
    case Kind::kLong:
      return 'J';
    case Kind::kFloat:
      return 'F';
    case Kind::kDouble:
      return 'D';
    default:
      return 'L';
  }
}

// One part of the cache key per argument: its JNI letter, or the run-time class.
std::string ArgumentSignature(JNIEnv* env, const std::vector<Arg>& args) {
  std::string sig;
  for (const Arg& a : args) {
    if (a.kind == Kind::kString) {
      // The same text a java.lang.String object would give, so both share one cache entry. For
      // example, the arguments ("x", null, int32_t 3) give "Ljava.lang.String;NI".
      sig += "Ljava.lang.String;";
    } else if (a.kind == Kind::kObject) {
      // A null has no run-time class, yet it fits any reference parameter and can select a
      // different overload. It therefore gets a mark of its own, "N", which is none of the JNI
      // letters used here.
      sig += a.object == nullptr ? "N" : "L" + internal::ClassNameOf(env, a.object) + ";";
    } else {
      sig += PrimitiveLetter(a.kind);
    }
  }
  return sig;
}

// Asks `to`.isAssignableFrom(`from`); both are java.lang.Class objects. The exception is taken
// before the answer is looked at, and a call that threw counts as not assignable.
bool Assignable(JNIEnv* env, jobject to, jobject from) {
  const jboolean yes = env->CallBooleanMethod(to, internal::Cache()->classIsAssignableFrom, from);
  return !internal::TakeException(env, "java.lang.Class.isAssignableFrom") && yes == JNI_TRUE;
}

// Whether an executable's parameters (a Class[]) accept `args`.
bool Accepts(JNIEnv* env, jobjectArray params, const std::vector<Arg>& args) {
  // Arity must match exactly. A Java varargs parameter counts as one parameter, of array type.
  if (env->GetArrayLength(params) != static_cast<jsize>(args.size())) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    // A frame per parameter, so a long parameter list does not pile up references and the early
    // returns below release theirs too.
    internal::LocalFrame frame(env, 4);
    jobject param = env->GetObjectArrayElement(params, static_cast<jsize>(i));
    const char letter = LetterOf(internal::NameOfClass(env, param));
    const Arg& a = args[i];
    if (a.kind != Kind::kString && a.kind != Kind::kObject) {
      // Primitives are settled by letter alone. A primitive argument is not boxed to fit an
      // Integer or Object parameter; the caller has to pass a Box for that.
      if (letter != PrimitiveLetter(a.kind)) return false;
      continue;
    }
    // From here the argument is a string or an object, which a primitive parameter cannot take.
    if (letter != 'L') return false;
    if (a.kind == Kind::kString) {
      // Checked against the String class, so a string argument also fits parameters declared as
      // CharSequence or Object. A null object, by contrast, passes both branches without a check.
      if (!Assignable(env, param, internal::Cache()->stringClass)) return false;
    } else if (a.object != nullptr) {
      jclass cls = env->GetObjectClass(a.object);
      if (!Assignable(env, param, cls)) return false;
    }
  }
  return true;
}

// Whether every parameter of `a` is assignable to the same parameter of `b`: the most
// specific overload wins, as javac would pick it.
bool MoreSpecific(JNIEnv* env, jobjectArray a, jobjectArray b) {
  // The length of `a` serves for both arrays: Resolve compares only candidates that passed Accepts
  // with the same arguments, so their arity is equal.
  const jsize n = env->GetArrayLength(a);
  for (jsize i = 0; i < n; ++i) {
    internal::LocalFrame frame(env, 4);
    jobject pa = env->GetObjectArrayElement(a, i);
    jobject pb = env->GetObjectArrayElement(b, i);
    // Identical classes skip the Java call. Two methods with equal parameter lists are each "more
    // specific" than the other, which is why Resolve tests both directions.
    if (!env->IsSameObject(pa, pb) && !Assignable(env, pb, pa)) return false;
  }
  return true;
}

// Finds the public method (or constructor, for name "<init>") of `cls` that takes `args`.
std::optional<Member> Resolve(JNIEnv* env, jobject cls, const std::string& where,
                              const std::string& name, bool isStatic,
                              const std::vector<Arg>& args) {
  const internal::JniCache* c = internal::Cache();
  const bool constructor = name == "<init>";
  internal::LocalFrame frame(env, kFrame);
  // getMethods lists public methods, inherited ones included, while getConstructors lists those of
  // the class itself. Non-public members are therefore not found.
  auto all = static_cast<jobjectArray>(
      env->CallObjectMethod(cls, constructor ? c->classGetConstructors : c->classGetMethods));
  if (internal::TakeException(env, where) || all == nullptr) return std::nullopt;
  jobject best = nullptr;
  jobjectArray bestParams = nullptr;
  bool bestIsBridge = false;
  const jsize count = env->GetArrayLength(all);
  for (jsize i = 0; i < count; ++i) {
    jobject candidate = env->GetObjectArrayElement(all, i);
    bool keep = false;
    jobjectArray params = nullptr;
    bool isBridge = false;
    if (!constructor) {
      auto candidateName =
          static_cast<jstring>(env->CallObjectMethod(candidate, c->executableGetName));
      // The exception is taken first, since a pending one forbids most further JNI calls. The name
      // is compared before anything else is asked, which spares the remaining reflection calls for
      // the many methods that do not match.
      keep = !internal::TakeException(env, where) && internal::ToUtf8(env, candidateName) == name;
      env->DeleteLocalRef(candidateName);
      if (keep) {
        const jint modifiers = env->CallIntMethod(candidate, c->executableGetModifiers);
        // A static call does not fall back to an instance method of the same name, nor the
        // reverse.
        keep = !internal::TakeException(env, where) &&
               ((modifiers & kModifierStatic) != 0) == isStatic;
        // Bridge methods are synthetic doubles that javac adds, for instance for a covariant
        // return type. They can have the same parameters as the real method, so the choice below
        // needs to tell them apart.
        isBridge = env->CallBooleanMethod(candidate, c->methodIsBridge) == JNI_TRUE;
        // `keep` comes last so that TakeException runs, and clears the exception, even when the
        // static test has already failed.
        keep = !internal::TakeException(env, where) && keep;
      }
    } else {
      keep = true;
    }
    if (keep) {
      params = static_cast<jobjectArray>(
          env->CallObjectMethod(candidate, c->executableGetParameterTypes));
      keep =
          !internal::TakeException(env, where) && params != nullptr && Accepts(env, params, args);
    }
    // A candidate wins if it is the first, if it is a real method replacing a bridge, or if it is
    // strictly more specific than the best of the same sort. For a String argument,
    // StringBuilder.append(String) beats append(CharSequence) and append(Object). On a tie the
    // earlier one stays.
    const bool better =
        keep && (best == nullptr || (bestIsBridge && !isBridge) ||
                 (isBridge == bestIsBridge && MoreSpecific(env, params, bestParams) &&
                  !MoreSpecific(env, bestParams, params)));
    if (better) {
      // The references of the beaten candidate are dropped here and those of a rejected one below,
      // so between rounds only the best method and its parameter array stay alive.
      if (best != nullptr) {
        env->DeleteLocalRef(best);
        env->DeleteLocalRef(bestParams);
      }
      best = candidate;
      bestParams = params;
      bestIsBridge = isBridge;
    } else {
      env->DeleteLocalRef(candidate);
      if (params != nullptr) env->DeleteLocalRef(params);
    }
  }
  if (best == nullptr) return std::nullopt;
  Member m;
  // Works for constructors as well as methods. The id outlives the reflected object, but stays
  // valid only while the class is loaded, which is what CachedMember's global reference ensures.
  m.method = env->FromReflectedMethod(best);
  if (internal::TakeException(env, where) || m.method == nullptr) return std::nullopt;
  if (!constructor) {
    // Asked of the chosen method alone. The letter decides which Call...MethodA function Invoke
    // uses, and JNI requires that to match the declared return type.
    jobject returnType = env->CallObjectMethod(best, c->methodGetReturnType);
    if (internal::TakeException(env, where)) return std::nullopt;
    m.type = LetterOf(internal::NameOfClass(env, returnType));
  }
  return m;
}

// getField searches public fields, inherited ones included, and throws when there is none; the
// exception is taken and becomes an empty result.
std::optional<Member> ResolveField(JNIEnv* env, jobject cls, const std::string& where,
                                   const std::string& name, bool isStatic) {
  const internal::JniCache* c = internal::Cache();
  internal::LocalFrame frame(env, 8);
  jstring jname = internal::NewJavaString(env, name);
  jobject field = env->CallObjectMethod(cls, c->classGetField, jname);
  if (internal::TakeException(env, where) || field == nullptr) return std::nullopt;
  const jint modifiers = env->CallIntMethod(field, c->fieldGetModifiers);
  if (internal::TakeException(env, where)) return std::nullopt;
  if (((modifiers & kModifierStatic) != 0) != isStatic) {
    // Logged during the lookup only. Later reads find the cached failure and log just GetField's
    // general message.
    spdlog::error("Java: {} is {}a static field", where, isStatic ? "not " : "");
    return std::nullopt;
  }
  Member m;
  m.field = env->FromReflectedField(field);
  jobject type = env->CallObjectMethod(field, c->fieldGetType);
  if (internal::TakeException(env, where) || m.field == nullptr) return std::nullopt;
  m.type = LetterOf(internal::NameOfClass(env, type));
  return m;
}

// The cached member for `key`, resolving it on first use. Failures are cached too, so a
// missing method costs one lookup, not one per frame; each call still logs.
template <class Lookup>
std::optional<Member> CachedMember(JNIEnv* env, jobject cls, const std::string& key,
                                   Lookup lookup) {
  {
    std::lock_guard lock(g_cacheMutex);
    const auto it = g_members.find(key);
    // Copied out under the lock, because an insertion by another thread could rehash the map and
    // invalidate the iterator.
    if (it != g_members.end()) return it->second;
  }
  // Runs without the lock, as the lookup calls into Java and can take long. Two threads may
  // therefore resolve the same key at the same time.
  std::optional<Member> m = lookup();
  std::lock_guard lock(g_cacheMutex);
  // Another thread may have stored the key during the lookup. The second look keeps its entry and
  // avoids pinning the class again for the same key.
  if (g_members.find(key) == g_members.end()) {
    env->NewGlobalRef(cls);  // pins the class (and so the ids) for the process
    g_members.emplace(key, m);
  }
  return m;
}

// Converts a raw result of JNI type `type` to the asked-for kind; logs a mismatch.
void Convert(JNIEnv* env, char type, jvalue raw, Kind want, const std::string& where, Result& out) {
  // Success is assumed and each accepted conversion returns. A `break` leads to the end, where it
  // is turned into a failure.
  out.ok = true;
  const bool integral = type == 'I' || type == 'S' || type == 'B' || type == 'C';
  switch (want) {
    case Kind::kVoid:
      // Any result may be discarded, whatever its type.
      return;
    case Kind::kBool:
      if (type == 'Z') return void(out.value.z = raw.z);
      break;
    case Kind::kInt:
      // Invoke and ReadField store byte, short and char widened in `raw.i`, so one read serves all
      // four types. A long is refused here, as it might not fit.
      if (integral) return void(out.value.i = raw.i);
      break;
    case Kind::kLong:
      if (type == 'J') return void(out.value.j = raw.j);
      // Widening is allowed: a Java int 7 read as int64_t gives 7.
      if (integral) return void(out.value.j = raw.i);
      break;
    case Kind::kFloat:
      if (type == 'F') return void(out.value.f = raw.f);
      break;
    case Kind::kDouble:
      if (type == 'D') return void(out.value.d = raw.d);
      // Float to double loses nothing. An integer result read as float or double is reported as a
      // mismatch instead.
      if (type == 'F') return void(out.value.d = raw.f);
      break;
    case Kind::kString:
      if (type != 'L') break;
      // A null string is a success with the text left as it was.
      if (raw.l == nullptr) return;
      if (env->IsInstanceOf(raw.l, internal::Cache()->stringClass)) {
        out.text = internal::ToUtf8(env, static_cast<jstring>(raw.l));
      } else {  // a CharSequence and the like: its text
        auto text =
            static_cast<jstring>(env->CallObjectMethod(raw.l, internal::Cache()->objectToString));
        if (!internal::TakeException(env, where)) out.text = internal::ToUtf8(env, text);
      }
      return;
    case Kind::kObject:
      // Takes a global reference before the caller's local frame goes. A null result becomes a
      // null JavaObject and still counts as success. Primitive results are not boxed.
      if (type == 'L') return void(out.object = JavaObject::FromGlobal(raw.l));
      break;
  }
  // Reached only through a `break`, that is, when the Java type does not fit the requested kind.
  out.ok = false;
  spdlog::error("Java: {} gives a '{}' value, read as {}", where, type, KindName(want));
}

// JNI values for the arguments; strings become local references of the current frame.
std::vector<jvalue> Values(JNIEnv* env, const std::vector<Arg>& args) {
  std::vector<jvalue> values(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const Arg& a = args[i];
    if (a.kind == Kind::kString) {
      values[i].l = internal::NewJavaString(env, a.text);
    } else if (a.kind == Kind::kObject) {
      // Borrowed, not copied: the caller's handle has to keep the object alive until the call is
      // over.
      values[i].l = a.object;
    } else {
      values[i] = a.value;
    }
  }
  return values;
}

// A null target selects the static functions, which use `cls`; otherwise the target is used and an
// overriding method runs as usual. It leaves any exception pending, so the caller takes it before
// using the result.
jvalue Invoke(JNIEnv* env, jobject target, jclass cls, const Member& m, const jvalue* v) {
  jvalue r{};
  if (target == nullptr) {
    switch (m.type) {
      case 'V':
        env->CallStaticVoidMethodA(cls, m.method, v);
        break;
      case 'Z':
        r.z = env->CallStaticBooleanMethodA(cls, m.method, v);
        break;
      case 'B':
        // Narrow results go into `r.i`, where Convert looks for them. The widening keeps the Java
        // value: a byte -1 stays -1 and a char 0xFFFF becomes 65535.
        r.i = env->CallStaticByteMethodA(cls, m.method, v);
        break;
      case 'C':
        r.i = env->CallStaticCharMethodA(cls, m.method, v);
        break;
      case 'S':
        r.i = env->CallStaticShortMethodA(cls, m.method, v);
        break;
      case 'I':
        r.i = env->CallStaticIntMethodA(cls, m.method, v);
        break;
      case 'J':
        r.j = env->CallStaticLongMethodA(cls, m.method, v);
        break;
      case 'F':
        r.f = env->CallStaticFloatMethodA(cls, m.method, v);
        break;
      case 'D':
        r.d = env->CallStaticDoubleMethodA(cls, m.method, v);
        break;
      default:
        r.l = env->CallStaticObjectMethodA(cls, m.method, v);
        break;
    }
    return r;
  }
  switch (m.type) {
    case 'V':
      env->CallVoidMethodA(target, m.method, v);
      break;
    case 'Z':
      r.z = env->CallBooleanMethodA(target, m.method, v);
      break;
    case 'B':
      r.i = env->CallByteMethodA(target, m.method, v);
      break;
    case 'C':
      r.i = env->CallCharMethodA(target, m.method, v);
      break;
    case 'S':
      r.i = env->CallShortMethodA(target, m.method, v);
      break;
    case 'I':
      r.i = env->CallIntMethodA(target, m.method, v);
      break;
    case 'J':
      r.j = env->CallLongMethodA(target, m.method, v);
      break;
    case 'F':
      r.f = env->CallFloatMethodA(target, m.method, v);
      break;
    case 'D':
      r.d = env->CallDoubleMethodA(target, m.method, v);
      break;
    default:
      r.l = env->CallObjectMethodA(target, m.method, v);
      break;
  }
  return r;
}

// Follows the same rules as Invoke: a null target means a static field, and byte, short and char
// are widened into `r.i`. There is no 'V' case, since a field has a type.
jvalue ReadField(JNIEnv* env, jobject target, jclass cls, const Member& m) {
  jvalue r{};
  if (target == nullptr) {
    switch (m.type) {
      case 'Z':
        r.z = env->GetStaticBooleanField(cls, m.field);
        break;
      case 'B':
        r.i = env->GetStaticByteField(cls, m.field);
        break;
      case 'C':
        r.i = env->GetStaticCharField(cls, m.field);
        break;
      case 'S':
        r.i = env->GetStaticShortField(cls, m.field);
        break;
      case 'I':
        r.i = env->GetStaticIntField(cls, m.field);
        break;
      case 'J':
        r.j = env->GetStaticLongField(cls, m.field);
        break;
      case 'F':
        r.f = env->GetStaticFloatField(cls, m.field);
        break;
      case 'D':
        r.d = env->GetStaticDoubleField(cls, m.field);
        break;
      default:
        r.l = env->GetStaticObjectField(cls, m.field);
        break;
    }
    return r;
  }
  switch (m.type) {
    case 'Z':
      r.z = env->GetBooleanField(target, m.field);
      break;
    case 'B':
      r.i = env->GetByteField(target, m.field);
      break;
    case 'C':
      r.i = env->GetCharField(target, m.field);
      break;
    case 'S':
      r.i = env->GetShortField(target, m.field);
      break;
    case 'I':
      r.i = env->GetIntField(target, m.field);
      break;
    case 'J':
      r.j = env->GetLongField(target, m.field);
      break;
    case 'F':
      r.f = env->GetFloatField(target, m.field);
      break;
    case 'D':
      r.d = env->GetDoubleField(target, m.field);
      break;
    default:
      r.l = env->GetObjectField(target, m.field);
      break;
  }
  return r;
}

// The environment for a bridge operation, or null (logged once) when no JVM runs.
JNIEnv* BridgeEnv() {
  // Tested first so that Env() is not asked for an environment when there is no JVM to attach to.
  if (Jvm::Running()) return Jvm::Env();
  static std::once_flag once;
  std::call_once(once, [] { spdlog::error("Java: no JVM runs; Java calls return zero values"); });
  return nullptr;
}

}  // namespace

int64_t LiveGlobalRefs() { return g_liveGlobalRefs.load(); }

// --- JavaObject -------------------------------------------------------------------------

JavaObject JavaObject::FromLocal(jobject local) {
  JavaObject out;
  if (local == nullptr) return out;
  JNIEnv* env = Jvm::Env();
  if (env == nullptr) return out;
  // The global reference has to be made before the local one is deleted, or nothing valid would be
  // left to refer to the object.
  out = FromGlobal(local);
  env->DeleteLocalRef(local);
  return out;
}

// Accepts a local or a global reference and leaves it with the caller. It is the one place where a
// handle gains a new counted reference.
JavaObject JavaObject::FromGlobal(jobject object) {
  JavaObject out;
  // A null object does not ask for an environment, so null handles can be copied without a JVM.
  JNIEnv* env = object == nullptr ? nullptr : Jvm::Env();
  if (env == nullptr) return out;
  out.ref_ = env->NewGlobalRef(object);
  if (out.ref_ != nullptr) ++g_liveGlobalRefs;
  return out;
}

// A copy gets a global reference of its own, so two copies of one object count as two in
// LiveGlobalRefs and are released independently.
JavaObject::JavaObject(const JavaObject& other) : JavaObject(FromGlobal(other.ref_)) {}

JavaObject& JavaObject::operator=(const JavaObject& other) {
  // The new reference is made as a temporary and then moved in; the move assignment releases the
  // one held before.
  if (this != &other) *this = FromGlobal(other.ref_);
  return *this;
}

JavaObject::JavaObject(JavaObject&& other) noexcept : ref_(other.ref_) { other.ref_ = nullptr; }

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
  if (this != &other) {
    // Takes over the present reference and releases it at the end of the block, after `ref_`
    // already holds the new one.
    JavaObject old(std::move(*this));
    ref_ = other.ref_;
    other.ref_ = nullptr;
  }
  return *this;
}

JavaObject::~JavaObject() {
  if (ref_ == nullptr) return;
  // The count goes down only when the reference is really deleted.
  if (JNIEnv* env = Jvm::Env()) {
    env->DeleteGlobalRef(ref_);
    --g_liveGlobalRefs;
  }
}

std::string JavaObject::ClassName() const {
  JNIEnv* env = ref_ == nullptr ? nullptr : BridgeEnv();
  if (env == nullptr) return {};
  return internal::ClassNameOf(env, ref_);
}

// Goes through the ordinary static call. For an int32_t, the overload set of Integer.valueOf is
// narrowed by the letter 'I' to valueOf(int), and the cache key is
// "java.lang.Integer::valueOf(I)".
JavaObject JavaObject::Box(bool v) {
  return JavaClass("java.lang.Boolean").CallStatic<JavaObject>("valueOf", v);
}
JavaObject JavaObject::Box(int32_t v) {
  return JavaClass("java.lang.Integer").CallStatic<JavaObject>("valueOf", v);
}
JavaObject JavaObject::Box(int64_t v) {
  return JavaClass("java.lang.Long").CallStatic<JavaObject>("valueOf", v);
}
JavaObject JavaObject::Box(float v) {
  return JavaClass("java.lang.Float").CallStatic<JavaObject>("valueOf", v);
}
JavaObject JavaObject::Box(double v) {
  return JavaClass("java.lang.Double").CallStatic<JavaObject>("valueOf", v);
}

JavaObject JavaObject::Box(const std::string& v) {
  JNIEnv* env = BridgeEnv();
  if (env == nullptr) return {};
  internal::LocalFrame frame(env, 4);
  // FromGlobal runs before the frame is left, so the handle does not depend on the local string.
  return FromGlobal(internal::NewJavaString(env, v));
}

// Number's accessors unbox any numeric box; a null box is zero.
bool JavaObject::UnboxBool() const { return !IsNull() && Call<bool>("booleanValue"); }
int32_t JavaObject::UnboxInt() const { return IsNull() ? 0 : Call<int32_t>("intValue"); }
int64_t JavaObject::UnboxLong() const { return IsNull() ? 0 : Call<int64_t>("longValue"); }
float JavaObject::UnboxFloat() const { return IsNull() ? 0.0f : Call<float>("floatValue"); }
double JavaObject::UnboxDouble() const { return IsNull() ? 0.0 : Call<double>("doubleValue"); }

std::string JavaObject::ToStdString() const {
  JNIEnv* env = ref_ == nullptr ? nullptr : BridgeEnv();
  if (env == nullptr) return {};
  internal::LocalFrame frame(env, 4);
  Result r;
  jvalue raw{};
  raw.l = ref_;
  // Reuses the string conversion by presenting the handle as a reference result: a
  // java.lang.String is copied directly, any other object through toString().
  Convert(env, 'L', raw, Kind::kString, "java.lang.Object.toString", r);
  return r.text;
}

// --- JavaClass --------------------------------------------------------------------------

JavaClass::JavaClass(const std::string& className)
    : name_(className), cls_(detail::FindClass(className)) {}

namespace detail {

JavaObject FindClass(const std::string& className) {
  JNIEnv* env = BridgeEnv();
  if (env == nullptr) return {};
  const internal::JniCache* c = internal::Cache();
  internal::LocalFrame frame(env, 4);
  jobject cls = nullptr;
  // With a class loader at hand, Class.forName is used, since on Android JNI's FindClass does not
  // see the application's classes from a thread attached in native code. JNI_TRUE also runs the
  // class's static initialisers.
  if (c->loader != nullptr) {
    jstring name = internal::NewJavaString(env, className);
    cls = env->CallStaticObjectMethod(c->classClass, c->forName, name, JNI_TRUE, c->loader);
  } else {
    // FindClass wants slashes between packages, while the '$' of an inner class stays:
    // "a.b.C$Inner" becomes "a/b/C$Inner".
    std::string path = className;
    for (char& ch : path) {
      if (ch == '.') ch = '/';
    }
    cls = env->FindClass(path.c_str());
  }
  // The exception is taken before the null test, so a failed load does not leave one pending for
  // the next JNI call.
  if (internal::TakeException(env, "loading class " + className) || cls == nullptr) {
    return {};
  }
  return JavaObject::FromGlobal(cls);
}

// Shared path of instance and static calls: find the class, look up the member, convert the
// arguments, call, take the exception, convert the result. Each early exit returns `out` without
// setting `ok`.
Result CallMethod(jobject target, jobject cls, const std::string& className,
                  const std::string& method, const std::vector<Arg>& args, Kind result) {
  Result out;
  const bool isStatic = target == nullptr;
  if (isStatic && cls == nullptr) {
    // An instance call on a null handle also arrives with a null target; the empty class name
    // tells it from a static call on a class that did not load.
    if (className.empty()) {
      spdlog::error("Java: {} called on a null object", method);
    } else {
      spdlog::error("Java: {}.{} called on a missing class", className, method);
    }
    return out;
  }
  JNIEnv* env = BridgeEnv();
  if (env == nullptr) return out;
  internal::LocalFrame frame(env, kFrame);
  // The run-time class, not a declared one, so objects of two subclasses get separate cache
  // entries even for a method they both inherit.
  jobject receiverClass = isStatic ? cls : env->GetObjectClass(target);
  const std::string owner = isStatic ? className : internal::NameOfClass(env, receiverClass);
  const std::string where = owner + "." + method;
  // "::" and "." keep static and instance lookups apart. The requested result kind is not part of
  // the key: Java overloads differ in their arguments, and Convert checks the result on each call.
  const std::string key =
      owner + (isStatic ? "::" : ".") + method + "(" + ArgumentSignature(env, args) + ")";
  const std::optional<Member> m = CachedMember(env, receiverClass, key, [&] {
    return Resolve(env, receiverClass, where, method, isStatic, args);
  });
  if (!m) {
    spdlog::error("Java: no public {}method {}({})", isStatic ? "static " : "", where,
                  ArgumentSignature(env, args));
    return out;
  }
  // The strings made here are local references of the frame opened above and must last until
  // Invoke returns.
  const std::vector<jvalue> values = Values(env, args);
  const jvalue raw = Invoke(env, target, static_cast<jclass>(receiverClass), *m, values.data());
  // Has to come before Convert, which makes JNI calls of its own and would otherwise read a result
  // that does not exist.
  if (internal::TakeException(env, where)) return out;
  Convert(env, m->type, raw, result, where, out);
  return out;
}

Result NewObject(const std::string& className, const std::vector<Arg>& args) {
  Result out;
  JNIEnv* env = BridgeEnv();
  if (env == nullptr) return out;
  // Looked up on each construction, even when the constructor is cached. The handle stays in scope
  // because NewObjectA needs the class below.
  const JavaObject cls = FindClass(className);
  if (cls.IsNull()) return out;
  internal::LocalFrame frame(env, kFrame);
  const std::string where = className + ".<init>";
  const std::string key = className + ".<init>(" + ArgumentSignature(env, args) + ")";
  const std::optional<Member> m = CachedMember(
      env, cls.Raw(), key, [&] { return Resolve(env, cls.Raw(), where, "<init>", false, args); });
  if (!m) {
    spdlog::error("Java: no public constructor {}({})", className, ArgumentSignature(env, args));
    return out;
  }
  const std::vector<jvalue> values = Values(env, args);
  jobject made = env->NewObjectA(static_cast<jclass>(cls.Raw()), m->method, values.data());
  if (internal::TakeException(env, where) || made == nullptr) return out;
  out.ok = true;
  // The handle takes its own global reference; the local one in `made` goes with the frame.
  out.object = JavaObject::FromGlobal(made);
  return out;
}

Result GetField(jobject target, jobject cls, const std::string& className, const std::string& field,
                Kind result) {
  Result out;
  const bool isStatic = target == nullptr;
  if (isStatic && cls == nullptr) {
    if (className.empty()) {
      spdlog::error("Java: field {} read on a null object", field);
    } else {
      spdlog::error("Java: {}.{} read on a missing class", className, field);
    }
    return out;
  }
  // A field read has to yield a value, so a void request ends here before any lookup.
  if (result == Kind::kVoid) return out;
  JNIEnv* env = BridgeEnv();
  if (env == nullptr) return out;
  internal::LocalFrame frame(env, kFrame);
  jobject receiverClass = isStatic ? cls : env->GetObjectClass(target);
  const std::string owner = isStatic ? className : internal::NameOfClass(env, receiverClass);
  const std::string where = owner + "." + field;
  // A name read both as static and as an instance field has two entries, such as "a.b.C.x#static"
  // and "a.b.C.x#field", because the lookup refuses one of the two.
  const std::optional<Member> m =
      CachedMember(env, receiverClass, where + (isStatic ? "#static" : "#field"),
                   [&] { return ResolveField(env, receiverClass, where, field, isStatic); });
  if (!m) {
    spdlog::error("Java: no public {}field {}", isStatic ? "static " : "", where);
    return out;
  }
  const jvalue raw = ReadField(env, target, static_cast<jclass>(receiverClass), *m);
  if (internal::TakeException(env, where)) return out;
  Convert(env, m->type, raw, result, where, out);
  return out;
}

}  // namespace detail
}  // namespace engine::android
