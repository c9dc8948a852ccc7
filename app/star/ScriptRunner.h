#pragma once
// Runs a parsed script through the headless UI driver on the fake clock, line by line, until
// the first line that does not hold (named with its file and line), a quit line, or the game's
// own quit request. The log lines it checks are those logged since it was made, unless it is
// handed a capture that started earlier (the game starts one before its start-up). While it
// lives, each frame ends by waiting for the native SDK simulator's thread to hand over what the
// frame made due, so a script's advertisements arrive on the same frames in every run.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/star/Script.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Subscription.h"

namespace Engine {
class UiDriver;
}

namespace Star::App {

class ScriptRunner {
public:
    using Screenshot = std::function<bool(const std::string& file)>;
    ScriptRunner(Engine::UiDriver& driver, Screenshot screenshot, std::shared_ptr<const Engine::LogCapture> log = nullptr);

    struct Outcome {
        bool failed = false;
        bool quit = false;    // a quit line, or the quit request of the game or the window
        std::string message;  // what failed, naming the line
    };
    Outcome Run(const std::vector<ScriptLine>& lines, std::string_view name);

private:
    // Empty when the line holds; else what went wrong.
    std::string Execute(const ScriptLine& line, bool& quit);
    std::string WaitUntil(const ScriptLine& line);
    std::string ExpectLog(const std::string& text, bool present);
    std::string Dump(const std::string& file);
    std::string Ads(const std::vector<std::string>& args);

    Engine::UiDriver& driver_;
    Screenshot screenshot_;
    std::shared_ptr<const Engine::LogCapture> log_;
    // expect-log looks at the lines after the one it last matched.
    size_t logCursor_ = 0;
    std::string lastMatchedLine_;
    Engine::Subscription flushSimulator_;
};

} // namespace Star::App
