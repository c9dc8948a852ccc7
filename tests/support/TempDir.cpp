/*
 * Gives a test a directory of its own, removed with its contents on destruction, and locates the
 * build and source directories.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

namespace StarTest {

TempDir::TempDir() {
    auto pattern = (std::filesystem::temp_directory_path() / "star-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the real name is read from it afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path BinaryDir() { return STAR_BINARY_DIR; }

std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("STAR_SOURCE_DIR")) return dir;
    return std::filesystem::current_path();
}

} // namespace StarTest
