// The README's examples of the desktop build, run as written: every `build/debug/app/star` line
// of its sh blocks, in a folder laid out like the repository, with the scripts its text blocks
// give ("# smoke.txt: ..." on their first line) written beside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/runtime/Files.h"
#include "tests/support/TempDir.h"

namespace {

// ReadExamples fills this from the markdown. The test then writes each script to a file and runs
// the commands in README order.
struct Examples {
    std::vector<std::string> commands;
    std::map<std::string, std::string> scripts; // by file name
};

Examples ReadExamples(const std::string& markdown) {
    Examples examples;
    std::istringstream in(markdown);
    std::string line, fence, block;
    bool inside = false;
    while (std::getline(in, line)) {
        // A fence line flips between outside and inside. The opening one keeps what follows the
        // backticks as the block's language, and the closing one decides whether the finished
        // block is a script.
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                fence = line.substr(3);
                block.clear();
            } else if (fence == "text" && block.rfind("# ", 0) == 0) {
                // The name runs from after "# " to the first colon, space or newline: "#
                // smoke.txt: taps" has its colon at 11, so 9 characters give "smoke.txt". Each
                // line in block ends in a newline, so the search finds an end.
                std::string name = block.substr(2, block.find_first_of(": \n", 2) - 2);
                if (name.ends_with(".txt")) examples.scripts[name] = block;
            }
            inside = !inside;
            continue;
        }
        if (!inside) continue;
        block += line + "\n";
        if (fence == "sh" && line.rfind("build/debug/app/star ", 0) == 0) examples.commands.push_back(line);
    }
    return examples;
}

TEST(ReadmeExamples, EveryStarCommandAndScriptRunsAsWritten) {
    auto readme = Engine::Files::ReadAll((StarTest::SourceDir() / "README.md").string());
    ASSERT_TRUE(readme);
    Examples examples = ReadExamples(*readme);
    ASSERT_FALSE(examples.commands.empty()) << "the README's star commands are found";
    ASSERT_FALSE(examples.scripts.empty()) << "the README's scripts are found";

    StarTest::TempDir dir;
    namespace fs = std::filesystem;
    // The commands name their program as build/debug/app/star, so a link called build/debug leads
    // to the binary folder. Its parent must exist before the link is made.
    fs::create_directories(dir.Path() / "build");
    fs::create_symlink(StarTest::BinaryDir(), dir.Path() / "build/debug");
    for (const char* folder : {"assets", "tests"}) fs::create_symlink(StarTest::SourceDir() / folder, dir.Path() / folder);
    for (const auto& [name, text] : examples.scripts) std::ofstream(dir.Path() / name) << text;

    for (const auto& [name, text] : examples.scripts) {
        bool used = false;
        for (const std::string& command : examples.commands) used = used || command.find(" " + name) != std::string::npos;
        EXPECT_TRUE(used) << "no command runs " << name;
    }
    for (const std::string& command : examples.commands) {
        std::string errors = dir / "stderr.txt";
        std::string run = "cd '" + dir.Path().string() + "' && XDG_DATA_HOME='" + (dir / "data") + "' " + command + " > /dev/null 2> '" +
                          errors + "'";
        // Only a normal exit with code 0 passes, so ending by a signal fails too. The next command
        // overwrites stderr.txt, so it is read inside the loop.
        int status = std::system(run.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << command << "\n" << Engine::Files::ReadAll(errors).value_or("");
    }
}

} // namespace
