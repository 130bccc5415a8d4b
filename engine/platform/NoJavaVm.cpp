// A browser has no Java VM. The Java bridge is compiled into the web build only because the
// kit's Android parts are (the platform never picks them there); its two calls into the VM
// library answer that no VM exists and none can be started.
#ifdef __EMSCRIPTEN__
#include <jni.h>

extern "C" {

JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs(JavaVM** vms, jsize size, jsize* count) {
  (void)vms;
  (void)size;
  if (count != nullptr) *count = 0;
  return JNI_OK;
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
  (void)args;
  if (vm != nullptr) *vm = nullptr;
  if (env != nullptr) *env = nullptr;
  return JNI_ERR;
}

}  // extern "C"
#endif
