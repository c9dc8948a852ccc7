#pragma once
// The star executable run from a shell, as a person or CI runs it.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace StarTest {

struct StarExit {
    int code; // -1 when it did not end by itself
    std::string errors;
};

// Runs `executable` with `arguments` (shell words) in `workingFolder`; its output is dropped and
// what it writes to its error stream is kept in `errorsFile`, and answered.
inline StarExit RunStar(const std::filesystem::path& workingFolder, const std::string& arguments, const std::filesystem::path& errorsFile,
                        const std::filesystem::path& executable = BinaryDir() / "app/star") {
    const std::string command = "cd '" + workingFolder.string() + "' && '" + executable.string() + "' " + arguments + " > /dev/null 2> '" +
                                errorsFile.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errorsFile);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

} // namespace StarTest
