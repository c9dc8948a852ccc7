// The entry the VM calls when the game's native library is loaded (System.loadLibrary). Only
// the Android library has it; desktop tests call Engine::Jni::OnLoad themselves.
#include "platform/native/jni/JniPlatform.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) { return Engine::Jni::OnLoad(vm); }
