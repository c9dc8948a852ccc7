#pragma once
// How an Android build gets its native channel: JNI_OnLoad caches the VM and the engine's player
// class, and a start-up hook opens the JNI channel and installs it as the engine's native channel
// when the application's native SDK mode is Jni.
#include <jni.h>

namespace Engine::Jni {

// The engine's Java player class; its static "currentActivity" is the running activity.
inline constexpr const char* kPlayerClassName = "com/star/agency/engine/PlayerActivity";

// What JNI_OnLoad does: caches the VM and the player class (found there because FindClass on
// the loading thread sees the application's classes) and answers the JNI version needed.
jint OnLoad(JavaVM* vm);
// The cached player class (a global reference); null before OnLoad or when it was not found.
jclass PlayerClass();

// Opens the JNI channel and installs it as the running engine's native channel; with none (the
// failure logged) every native call falls back.
void InstallNativeChannel();

} // namespace Engine::Jni
