// What a browser lacks and code of the program calls anyway: the web build links these in
// place of the system's.
#ifdef __EMSCRIPTEN__
#include <jni.h>
#include <signal.h>

#include <cerrno>

extern "C" {

// No Java VM in a page. The Java bridge is compiled only because the kit's Android parts are
// (the platform never picks them here); its two calls into the VM library find no VM and
// cannot start one.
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

// No signal stacks either (a page gets no fatal signals to handle on one): the crash bundle's
// handler set-up goes on without it.
int sigaltstack(const stack_t* stack, stack_t* previous) {
  (void)stack;
  if (previous != nullptr) *previous = stack_t{};
  errno = ENOSYS;
  return -1;
}

}  // extern "C"
#endif
