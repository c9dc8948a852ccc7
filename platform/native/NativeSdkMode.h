#pragma once
namespace Engine {
// Which native SDK the platform reaches: none (plain desktop), the desktop simulator, or JNI.
enum class NativeSdkMode { None, Simulator, Jni };
} // namespace Engine
