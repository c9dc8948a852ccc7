#include "framework/core/FileUtil.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace OFramework {

void FileUtil::ClearDirectory(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    for (const auto& entry : fs::directory_iterator(path)) fs::remove_all(entry.path());
}

void FileUtil::CreateDirectory(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) fs::create_directories(path);
}

void FileUtil::WriteFile(const std::string& writePath, std::span<const std::uint8_t> bytes) {
    std::ofstream out(writePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("Could not write " + writePath);
}

} // namespace OFramework
