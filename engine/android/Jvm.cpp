// The process's JVM: adoption, the embedded start for desktop runs, thread attachment, and
// the helpers every other bridge source shares.
#include <dlfcn.h>
#include <pthread.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/android/Java.h"
#include "engine/android/JniSupport.h"

namespace engine::android {
namespace {

// Holds one JVM pointer and one table of reflection ids for the process, and gives threads their
// JNI environment. A VM gets in through Adopt, called directly or at the end of StartEmbedded,
// which opens libjvm at run time and takes over a VM that already exists before it creates one.
// Adopt stores the VM, asks Env for the calling thread's environment and then publishes the table,
// so Running turns true last. The helpers in the internal namespace turn Java exceptions into log
// lines and strings into UTF-8 and back; they work on the caller's environment.
std::atomic<JavaVM*> g_vm{nullptr};
// Stored after BuildCache has returned, so a thread that reads a non-null pointer sees a filled
// table. While the table is being built, Cache() still gives null.
std::atomic<const internal::JniCache*> g_cache{nullptr};
std::mutex g_startMutex;     // adoption
// StartEmbedded holds this one while it calls Adopt, which locks g_startMutex. std::mutex is not
// recursive, so a single mutex for both would deadlock; take them in this order.
std::mutex g_embeddedMutex;  // one embedded start at a time: a second VM cannot be made
// Has no valid value until MakeDetachKey has run through pthread_once in Env.
pthread_key_t g_detachKey;
pthread_once_t g_detachKeyOnce = PTHREAD_ONCE_INIT;

// Runs at the exit of a thread the bridge attached (the key's value is the VM).
void DetachAtExit(void* vm) { static_cast<JavaVM*>(vm)->DetachCurrentThread(); }

// A pthread key destructor runs at thread exit for threads whose value is not null, so threads
// that never set the key are left attached as they were.
void MakeDetachKey() { pthread_key_create(&g_detachKey, &DetachAtExit); }

// libjvm is opened when a JVM is first started, not linked: it is 24 MB of relocations and
// constructors that every start of the game would pay, while only the embedded desktop start
// needs it (on Android the VM is adopted, and its library is already loaded).
#ifndef RAILSKETCH_JVM_LIBRARY
#define RAILSKETCH_JVM_LIBRARY "libjvm.so"
#endif

using CreateJavaVMFn = jint(JNICALL*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint(JNICALL*)(JavaVM**, jsize, jsize*);

// Either both function pointers are set and error is empty, or both are null and error says why.
struct JvmLibrary {
  CreateJavaVMFn createJavaVm = nullptr;
  GetCreatedJavaVMsFn getCreatedJavaVms = nullptr;
  std::string error;  // why there is none
};

// The JDK's library: $JAVA_HOME's first, then the one the build found. Opened once and
// never closed (a JVM cannot be unloaded).
const JvmLibrary& LoadJvmLibrary() {
  // The static runs the lambda once, even with several threads arriving together, and keeps a
  // failure too: changing JAVA_HOME after a failed load has no effect in the same process.
  static const JvmLibrary library = [] {
    JvmLibrary lib;
#ifdef __EMSCRIPTEN__
    // The bridge compiles in a page only because the kit's Android parts do.
    lib.error = "a browser page has no Java VM";
    return lib;
#endif
    std::vector<std::string> candidates;
    // An empty JAVA_HOME counts as unset; otherwise the path tried would be /lib/server/libjvm.so.
    if (const char* home = std::getenv("JAVA_HOME"); home != nullptr && home[0] != '\0')
      candidates.push_back(std::string(home) + "/lib/server/libjvm.so");
    candidates.emplace_back(RAILSKETCH_JVM_LIBRARY);
    void* handle = nullptr;
    std::string tried;
    for (const std::string& path : candidates) {
      handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
      if (handle != nullptr) break;
      // dlerror clears its message when read, so it is called once per failure and kept. With two
      // failed candidates the text becomes "first: reason; second: reason".
      const char* why = ::dlerror();
      tried += (tried.empty() ? "" : "; ") + path + ": " + (why != nullptr ? why : "not found");
    }
    if (handle == nullptr) {
      lib.error = "cannot load libjvm (" + tried + "); set JAVA_HOME to a JDK 17";
      return lib;
    }
    lib.createJavaVm = reinterpret_cast<CreateJavaVMFn>(::dlsym(handle, "JNI_CreateJavaVM"));
    lib.getCreatedJavaVms =
        reinterpret_cast<GetCreatedJavaVMsFn>(::dlsym(handle, "JNI_GetCreatedJavaVMs"));
    // Clears both if one is missing, because StartEmbedded tests createJavaVm alone before it
    // calls either.
    if (lib.createJavaVm == nullptr || lib.getCreatedJavaVms == nullptr) {
      lib.error = "the loaded libjvm has no JNI_CreateJavaVM or JNI_GetCreatedJavaVMs";
      lib.createJavaVm = nullptr;
      lib.getCreatedJavaVms = nullptr;
    }
    return lib;
  }();
  return library;
}

// FindClass returns a local reference, which is bound to this thread and its current native frame;
// the global one can be kept in the cache and used from any thread. It also keeps the class
// loaded, which the method ids taken from it depend on. A missing class gives null with the
// exception cleared, so the caller may go on making JNI calls.
jclass GlobalClass(JNIEnv* env, const char* name) {
  jclass local = env->FindClass(name);
  if (local == nullptr) {
    env->ExceptionClear();
    return nullptr;
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

// Resolves the reflection classes and methods the bridge calls on every lookup. The
// handler class is optional: without it everything but proxies works.
const internal::JniCache* BuildCache(JNIEnv* env) {
  static internal::JniCache storage;  // one VM per process, so one cache
  internal::JniCache* c = &storage;
  c->classClass = GlobalClass(env, "java/lang/Class");
  c->stringClass = GlobalClass(env, "java/lang/String");
  c->objectClass = GlobalClass(env, "java/lang/Object");
  c->executableClass = GlobalClass(env, "java/lang/reflect/Executable");
  c->methodClass = GlobalClass(env, "java/lang/reflect/Method");
  c->fieldClass = GlobalClass(env, "java/lang/reflect/Field");
  c->forName = env->GetStaticMethodID(
      c->classClass, "forName", "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
  c->classGetName = env->GetMethodID(c->classClass, "getName", "()Ljava/lang/String;");
  c->classGetMethods =
      env->GetMethodID(c->classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
  c->classGetConstructors =
      env->GetMethodID(c->classClass, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
  c->classGetField =
      env->GetMethodID(c->classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  c->classIsAssignableFrom =
      env->GetMethodID(c->classClass, "isAssignableFrom", "(Ljava/lang/Class;)Z");
  c->executableGetName = env->GetMethodID(c->executableClass, "getName", "()Ljava/lang/String;");
  c->executableGetParameterTypes =
      env->GetMethodID(c->executableClass, "getParameterTypes", "()[Ljava/lang/Class;");
  c->executableGetModifiers = env->GetMethodID(c->executableClass, "getModifiers", "()I");
  c->methodGetReturnType = env->GetMethodID(c->methodClass, "getReturnType", "()Ljava/lang/Class;");
  c->methodIsBridge = env->GetMethodID(c->methodClass, "isBridge", "()Z");
  c->fieldGetType = env->GetMethodID(c->fieldClass, "getType", "()Ljava/lang/Class;");
  c->fieldGetModifiers = env->GetMethodID(c->fieldClass, "getModifiers", "()I");
  c->objectToString = env->GetMethodID(c->objectClass, "toString", "()Ljava/lang/String;");
  if (env->ExceptionCheck()) {
    // The cache is not published yet, so TakeException has no toString id here and logs its
    // generic text.
    internal::TakeException(env, "the bridge's reflection setup");
  }

  c->handlerClass = GlobalClass(env, "railsketch/bridge/NativeInvocationHandler");
  if (c->handlerClass == nullptr) {
    spdlog::warn(
        "Java: railsketch.bridge.NativeInvocationHandler is not on the class path; Java "
        "interfaces cannot be implemented in C++");
  } else {
    jmethodID getLoader =
        env->GetMethodID(c->classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    // A jclass is itself a java.lang.Class object, so it can be the receiver of the call.
    jobject loader = env->CallObjectMethod(c->handlerClass, getLoader);
    if (!internal::TakeException(env, "java.lang.Class.getClassLoader") && loader != nullptr) {
      // The local reference would die with the current native frame, while the cache outlives it.
      // A null loader, Java's way of naming the bootstrap loader, leaves the field null.
      c->loader = env->NewGlobalRef(loader);
      env->DeleteLocalRef(loader);
    }
    // Done before the cache is published, so a proxy that finds the handler class in Cache() comes
    // after this registration attempt.
    internal::RegisterProxyNatives(env, c->handlerClass);
  }
  return c;
}

}  // namespace

void Jvm::Adopt(JavaVM* vm) {
  std::lock_guard lock(g_startMutex);
  // Adopting the same VM again does nothing, so callers may repeat the call without building the
  // table twice.
  if (vm == nullptr || g_vm.load() == vm) return;
  // Must come before Env(), which reads g_vm and would return null without it.
  g_vm.store(vm);
  JNIEnv* env = Env();
  if (env == nullptr) {
    spdlog::error("Java: the adopted JVM gives the calling thread no environment");
    return;
  }
  g_cache.store(BuildCache(env));
}

bool Jvm::StartEmbedded(const std::string& classPath, const std::vector<std::string>& options,
                        std::string* error, MessagePrinter printer) {
  std::lock_guard lock(g_embeddedMutex);
  // Tested under the lock: a second caller waits for the first start to end and then finds the VM
  // running.
  if (Running()) return true;
  const JvmLibrary& library = LoadJvmLibrary();
  if (library.createJavaVm == nullptr) {
    spdlog::error("Java: {}", library.error);
    if (error != nullptr) *error = library.error;
    return false;
  }
  JavaVM* existing = nullptr;
  jsize count = 0;
  // The buffer has room for one VM, and count tells whether it was filled. When a VM is found
  // here, classPath, options and printer are not applied, since it has already been started.
  if (library.getCreatedJavaVms(&existing, 1, &count) == JNI_OK && count > 0) {
    Adopt(existing);
    return true;
  }
  std::vector<std::string> texts;
  texts.push_back("-Djava.class.path=" + classPath);
  texts.insert(texts.end(), options.begin(), options.end());
  // Has to be the last text, because the printer's address is attached to vmOptions.back() below.
  if (printer != nullptr) texts.push_back("vfprintf");
  std::vector<JavaVMOption> vmOptions(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    // Points into the strings of texts, so texts must not grow or change from here until
    // createJavaVm has returned.
    vmOptions[i].optionString = texts[i].data();
    vmOptions[i].extraInfo = nullptr;
  }
  if (printer != nullptr) vmOptions.back().extraInfo = reinterpret_cast<void*>(printer);
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  // An option the VM does not know makes the creation fail with a code, instead of being dropped
  // silently.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  const jint rc = library.createJavaVm(&vm, reinterpret_cast<void**>(&env), &args);
  if (rc != JNI_OK) {
    const std::string message = "JNI_CreateJavaVM failed with code " + std::to_string(rc) +
                                " (class path \"" + classPath + "\")";
    spdlog::error("Java: {}", message);
    if (error != nullptr) *error = message;
    return false;
  }
  // The thread that creates a VM is already attached to it, so Env() inside Adopt takes its GetEnv
  // path.
  Adopt(vm);
  return true;
}

// Needs both pointers: between the two stores in Adopt the VM is known but the reflection table is
// not ready.
bool Jvm::Running() { return g_vm.load() != nullptr && g_cache.load() != nullptr; }

// Returns the environment of the calling thread, attaching the thread if necessary, or null
// without a VM or when attaching fails. The pointer is valid on that thread alone, so ask again on
// another thread rather than passing it over.
JNIEnv* Jvm::Env() {
  JavaVM* vm = g_vm.load();
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  // Threads that were attached already leave here without setting the key, so the bridge does not
  // detach a thread it did not attach.
  if (rc == JNI_OK) return env;
  if (rc != JNI_EDETACHED) return nullptr;
  JavaVMAttachArgs attach{};
  attach.version = JNI_VERSION_1_6;
  attach.name = const_cast<char*>("railsketch-native");
  attach.group = nullptr;
  // Attached as a daemon, so a native thread that is still alive does not hold up the VM's
  // shutdown.
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &attach) != JNI_OK) {
    spdlog::error("Java: cannot attach a native thread to the JVM");
    return nullptr;
  }
  pthread_once(&g_detachKeyOnce, &MakeDetachKey);
  // The non-null value arms DetachAtExit for this thread; a thread that ends while still attached
  // is an error in JNI.
  pthread_setspecific(g_detachKey, vm);
  return env;
}

namespace internal {

const JniCache* Cache() { return g_cache.load(); }

bool TakeException(JNIEnv* env, const std::string& where) {
  if (!env->ExceptionCheck()) return false;
  jthrowable thrown = env->ExceptionOccurred();
  // Cleared before toString is called, since JNI forbids ordinary calls while an exception is
  // pending. The reference in thrown keeps the object usable.
  env->ExceptionClear();
  std::string text = "an exception";
  const JniCache* c = Cache();
  if (thrown != nullptr && c != nullptr && c->objectToString != nullptr) {
    auto message = static_cast<jstring>(env->CallObjectMethod(thrown, c->objectToString));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();  // toString itself threw: keep the generic text
    } else if (message != nullptr) {
      text = ToUtf8(env, message);
      env->DeleteLocalRef(message);
    }
  }
  if (thrown != nullptr) env->DeleteLocalRef(thrown);
  spdlog::error("Java: {} threw {}", where, text);
  return true;
}

// Reads the UTF-16 units itself and returns real UTF-8. Null, or a failure to get the characters,
// gives an empty string, so the caller cannot tell these from an empty text.
std::string ToUtf8(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (chars == nullptr) {
    env->ExceptionClear();
    return {};
  }
  std::string out;
  out.reserve(static_cast<size_t>(length));
  for (jsize i = 0; i < length; ++i) {
    uint32_t cp = chars[i];
    // The characters need not end in a zero, so i + 1 is checked before the next unit is read.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 &&
        chars[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra ++i skips the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  env->ReleaseStringChars(text, chars);
  return out;
}

// Through UTF-16 rather than NewStringUTF: JNI's "modified UTF-8" differs from real UTF-8
// for characters beyond the BMP, and -Xcheck:jni rejects the difference.
jstring NewJavaString(JNIEnv* env, const std::string& utf8) {
  std::u16string units;
  // An upper bound: a unit uses up at least one input byte, and a four-byte sequence makes two
  // units.
  units.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    uint32_t cp = s[i];
    size_t extra = 0;
    if (cp >= 0xF0 && cp <= 0xF4) {
      cp &= 0x07;
      extra = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      // extra is the number of continuation bytes still to read; the mask before it keeps the
      // payload bits of the lead byte.
      extra = 2;
    } else if (cp >= 0xC2 && cp < 0xE0) {
      cp &= 0x1F;
      extra = 1;
    } else if (cp >= 0x80) {
      cp = 0xFFFD;  // a stray continuation or an invalid lead byte
    }
    ++i;
    for (size_t k = 0; k < extra; ++k, ++i) {
      // A sequence cut short becomes one U+FFFD, and i stays on the byte that broke it, which is
      // then decoded afresh: E2 41 gives U+FFFD and "A".
      if (i >= n || (s[i] & 0xC0) != 0x80) {
        cp = 0xFFFD;
        break;
      }
      cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      // The reverse of the pair in ToUtf8: 0x1F600 - 0x10000 = 0xF600, whose upper bits 0x3D give
      // D83D and whose low ten bits 0x200 give DE00.
      units += static_cast<char16_t>(0xD800 + (cp >> 10));
      units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      units += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
    }
  }
  // The length is passed explicitly, so a zero character inside the text does not end it. Null
  // comes back when Java cannot create the string, with the exception already logged and cleared.
  jstring out = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                               static_cast<jsize>(units.size()));
  if (out == nullptr) TakeException(env, "java.lang.String.<init>");
  return out;
}

std::string NameOfClass(JNIEnv* env, jobject cls) {
  const JniCache* c = Cache();
  if (cls == nullptr || c == nullptr) return {};
  auto name = static_cast<jstring>(env->CallObjectMethod(cls, c->classGetName));
  if (TakeException(env, "java.lang.Class.getName")) return {};
  std::string out = ToUtf8(env, name);
  // Released by hand, because on a natively attached thread local references pile up until it
  // detaches, unless a local frame encloses them.
  env->DeleteLocalRef(name);
  return out;
}

std::string ClassNameOf(JNIEnv* env, jobject object) {
  if (object == nullptr) return {};
  jclass cls = env->GetObjectClass(object);
  std::string out = NameOfClass(env, cls);
  env->DeleteLocalRef(cls);
  return out;
}

}  // namespace internal
}  // namespace engine::android
