#pragma once
// Facts about the device the game runs on.
#include <string>

namespace Engine {

class SystemInfo {
public:
    // 32 lower-case hex digits (128 random bits from the OS), made on first use and kept in the
    // data folder ("device_id"), so it stays the same across runs.
    static std::string deviceUniqueIdentifier();
    // The machine's maker and model, and the operating system with its version.
    static std::string deviceModel();
    static std::string operatingSystem();
};

} // namespace Engine
