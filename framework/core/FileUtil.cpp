/*
 * Folder and file helpers that report trouble by exception: clearing skips a missing folder,
 * creating skips an existing one, and writing replaces the whole file.
 */
#include "framework/core/FileUtil.h"

#include <filesystem>
#include <stdexcept>

#include "platform/runtime/Files.h"

namespace fs = std::filesystem;

namespace OFramework {

void FileUtil::ClearDirectory(const std::string& path) {
    // The error code keeps only this test from throwing; a failure while listing or deleting below
    // still reaches the caller.
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    for (const auto& entry : fs::directory_iterator(path)) fs::remove_all(entry.path());
}

void FileUtil::CreateDirectory(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) fs::create_directories(path);
}

// Crash-safe: a cache file is never left half written.
void FileUtil::WriteFile(const std::string& writePath, std::span<const std::uint8_t> bytes) {
    std::string error;
    std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!Engine::Files::WriteAtomic(writePath, content, &error)) throw std::runtime_error(error);
}

} // namespace OFramework
