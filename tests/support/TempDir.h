#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <filesystem>
#include <string>

namespace StarTest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The repository's top folder (tests run from there under CTest; STAR_SOURCE_DIR says so too).
std::filesystem::path SourceDir();
// The build folder the tests were built in (where the project's executables are).
std::filesystem::path BinaryDir();

} // namespace StarTest
