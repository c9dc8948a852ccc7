#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace OFramework {

class FileUtil {
public:
    // Deletes every file and subfolder in the folder; the folder itself stays.
    static void ClearDirectory(const std::string& path);
    static void CreateDirectory(const std::string& path);
    // Replaces the file with the bytes, crash-safe; throws std::runtime_error when it fails.
    static void WriteFile(const std::string& writePath, std::span<const std::uint8_t> bytes);
};

} // namespace OFramework
