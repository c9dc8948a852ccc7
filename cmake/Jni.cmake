# The JNI channel to the native SDK. Android builds take jni.h from the NDK's sysroot. Desktop
# builds prove the same code on a JDK (Debian's openjdk-17-jdk-headless): jni.h for the library,
# and javac and libjvm for its tests, which start a VM in the test process.
option(STAR_JNI "Build the JNI native channel and its tests against a desktop JDK" ON)
option(STAR_ANDROID "Build the game's native library for Android (configure with the NDK's toolchain file)" OFF)

if(STAR_ANDROID AND NOT ANDROID)
  message(FATAL_ERROR "STAR_ANDROID needs the NDK: -DCMAKE_TOOLCHAIN_FILE=<ndk>/build/cmake/android.toolchain.cmake")
endif()

if(STAR_JNI AND NOT ANDROID)
  find_package(Java 17 REQUIRED COMPONENTS Development)
  # Without JAVA_HOME, the JDK is the one whose javac is on the PATH.
  if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" javac_path)
    cmake_path(GET javac_path PARENT_PATH java_bin)
    cmake_path(GET java_bin PARENT_PATH JAVA_HOME)
  endif()
  find_package(JNI REQUIRED COMPONENTS JVM)
endif()
