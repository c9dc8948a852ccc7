/*
 * Carries out parsed lines one after another, turning each into calls on the UI driver, the fake
 * clock or the SDK simulator. Run hands every line to Execute, which passes the longer commands on
 * to helpers; they all answer with an empty string for success or a reason, and Run prefixes the
 * reason with the script's name and line. Two things carry over from line to line, and from one
 * Run to the next: the position in the log and the game's own state. The lines must come from
 * ParseScript, whose checks stand in for argument checks here.
 */
#include "app/star/ScriptRunner.h"

#include <filesystem>

#include "platform/native/NativePlatform.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiDriver.h"

namespace Star::App {
namespace {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

std::string Missing(const std::string& path) { return "no element at " + path; }

std::string TextDiffers(const std::string& shown, const std::string& expected) {
    return "the text is " + Quote(shown) + ", not " + Quote(expected);
}

} // namespace

ScriptRunner::ScriptRunner(Engine::UiDriver& driver, Screenshot screenshot, std::shared_ptr<const Engine::LogCapture> log)
    : driver_(driver), screenshot_(std::move(screenshot)), log_(log ? std::move(log) : std::make_shared<Engine::LogCapture>()) {
    // Render + 1 puts the flush after rendering within the same phase. The simulator is looked up
    // anew each frame, since it may come into being after this runner; until then the callback
    // does nothing.
    flushSimulator_ = driver_.Runtime().Loop().AddCallback(
        Engine::PlayerLoopTiming::PostLateUpdate,
        [] {
            if (auto* simulator = Engine::NativePlatform::Current().FindSimulator()) simulator->Flush();
        },
        Engine::LoopOrder::Render + 1);
}

ScriptRunner::Outcome ScriptRunner::Run(const std::vector<ScriptLine>& lines, std::string_view name) {
    Outcome outcome;
    for (const ScriptLine& line : lines) {
        // Asked before each line, so a quit request raised by the previous line ends the run as a
        // quit, not as a failure, and the remaining lines go unchecked.
        if (Engine::Application::IsQuitRequested()) {
            outcome.quit = true;
            return outcome;
        }
        std::string failure = Execute(line, outcome.quit);
        if (!failure.empty()) {
            outcome.failed = true;
            outcome.message = std::string(name) + ":" + std::to_string(line.number) + ": " + line.source + ": " + failure;
            return outcome;
        }
        if (outcome.quit) return outcome;
    }
    // Catches a quit request that came up during the last line, after the loop's own test.
    outcome.quit = Engine::Application::IsQuitRequested();
    return outcome;
}

// Indexes the arguments without testing their number and, for most commands, ignores whether they
// convert; both rely on the parser. A command that matches no branch counts as holding, so a new
// entry in the parser's table needs a branch here.
std::string ScriptRunner::Execute(const ScriptLine& line, bool& quit) {
    const std::string& command = line.command;
    const auto& args = line.arguments;
    Engine::FakeClock& clock = driver_.Runtime().Fake();
    if (command == "frames" || command == "wait") {
        int count = 0;
        double seconds = 0;
        if (command == "frames") ReadCount(args[0], count);
        else if (ReadSeconds(args[0], seconds)) count = FramesFor(seconds);
        // Runs frames singly so that a quit request cuts a long wait short; the line then still
        // holds. "wait 0.5" is 30 frames.
        for (int i = 0; i < count && !Engine::Application::IsQuitRequested(); ++i) driver_.RunFrames(1);
    } else if (command == "wait-until") {
        return WaitUntil(line);
    } else if (command == "tap") {
        Engine::Node* node = driver_.Find(args[0]);
        if (!node) return Missing(args[0]);
        // A covered tap is only logged. Whether it mattered is left to the expectations that
        // follow.
        if (!driver_.Tap(*node)) Engine::Debug::LogWarning("Script: the tap on " + args[0] + " hit something covering it");
    } else if (command == "expect-text") {
        Engine::Node* node = driver_.Find(args[0]);
        if (!node) return Missing(args[0]);
        std::string shown = driver_.Text(*node);
        if (shown != args[1]) return TextDiffers(shown, args[1]);
    } else if (command == "expect-active") {
        Engine::Node* node = driver_.Find(args[0]);
        if (!node) return Missing(args[0]);
        if (!node->ActiveInHierarchy()) return "the element is inactive";
    } else if (command == "expect-inactive") {
        Engine::Node* node = driver_.Find(args[0]);
        // An element that does not exist passes too, unlike in expect-active, where it fails.
        if (node && node->ActiveInHierarchy()) return "the element is active";
    } else if (command == "expect-log" || command == "expect-no-log") {
        return ExpectLog(args[0], command == "expect-log");
    } else if (command == "dump") {
        return Dump(args[0]);
    } else if (command == "clock") {
        // Only the wall clock moves, as when the date turns or the phone's clock is set: real
        // time, and with it the server's clock, runs on.
        if (auto target = ReadClockTarget(args[0], clock.UtcNowMilliseconds())) clock.SetUtcNow(*target);
    } else if (command == "pause") {
        // Away from the game no frame runs; real time and the wall clock pass together.
        double seconds = 0;
        ReadSeconds(args[0], seconds);
        Engine::Application::NotifyPause(true);
        // Moves the clock between the two notifications, so code reacting to the resume already
        // sees the time that passed.
        clock.Advance(seconds);
        Engine::Application::NotifyPause(false);
    } else if (command == "ads") {
        return Ads(args);
    } else if (command == "screenshot") {
        // A runner made without a screenshot function fails the line instead of skipping it.
        if (!screenshot_ || !screenshot_(args[0])) return "no screenshot was written";
    } else if (command == "quit") {
        // The flag ends this Run; the call below makes the request visible to the rest of the
        // application.
        quit = true;
        Engine::Application::Quit();
    }
    return {};
}

// Looks before every frame, the first time before any runs; the element is looked up afresh
// each time, so a pattern may settle on an element that appears later.
std::string ScriptRunner::WaitUntil(const ScriptLine& line) {
    const std::string& path = line.arguments[0];
    // Without a text, being present and active is enough.
    const std::string* text = line.arguments.size() > 2 ? &line.arguments[2] : nullptr;
    double seconds = 0;
    ReadSeconds(line.arguments[1], seconds);
    const int frames = FramesFor(seconds);
    std::string seen;
    // The limit is tested after the look, so 0.5 s means 30 frames and up to 31 looks, and a limit
    // of 0 looks once without running a frame. seen keeps the latest reason for the message.
    for (int frame = 0;; ++frame) {
        Engine::Node* node = driver_.TryFind(path);
        if (!node) seen = Missing(path);
        else if (!node->ActiveInHierarchy()) seen = "the element is inactive";
        else if (text && driver_.Text(*node) != *text) seen = TextDiffers(driver_.Text(*node), *text);
        else return {};
        if (frame == frames || Engine::Application::IsQuitRequested()) break;
        driver_.RunFrames(1);
    }
    // A quit request ends the wait without a failure; Run then reports it as a quit.
    if (Engine::Application::IsQuitRequested()) return {};
    return "still, after " + line.arguments[1] + " s: " + seen;
}

// Both commands search for a substring from the cursor on, but only a matched expect-log moves it.
// With the log A, B, A, a first expect-log A sets the cursor to 1 and a second one finds the last
// entry and sets it to 3. An expect-no-log A in between would fail on that last entry, and after
// both it would hold.
std::string ScriptRunner::ExpectLog(const std::string& text, bool present) {
    auto entries = log_->Entries();
    for (size_t i = logCursor_; i < entries.size(); ++i) {
        if (entries[i].message.find(text) == std::string::npos) continue;
        if (!present) return "a log line contains " + Quote(text) + ": " + Quote(entries[i].message);
        logCursor_ = i + 1;
        lastMatchedLine_ = entries[i].message;
        return {};
    }
    if (!present) return {};
    std::string since = logCursor_ == 0 ? "since the start" : "after " + Quote(lastMatchedLine_);
    return "no log line " + since + " contains " + Quote(text);
}

// Steers the desktop simulator, made now if the game has not asked for it yet.
std::string ScriptRunner::Ads(const std::vector<std::string>& args) {
    Engine::NativeSdkSimulator* simulator = Engine::NativePlatform::Current().Simulator();
    if (!simulator) return "no native SDK simulator to steer (--native-sdk simulator)";
    if (args[0] == "next") {
        if (auto outcome = Engine::ParseShowOutcome(args[1])) simulator->SetNextShowOutcome(*outcome);
    } else {
        // The parser has limited the third word to on or off, so anything but "on" is a fill rate
        // of 0.
        simulator->SetFillRate(args[1] == "*" ? "" : args[1], args[2] == "on" ? 1 : 0);
    }
    return {};
}

std::string ScriptRunner::Dump(const std::string& file) {
    std::filesystem::path target(file);
    // Lets a dump go into a folder that does not exist yet; a bare file name has no parent to
    // create.
    if (target.has_parent_path()) Engine::Files::CreateDirectories(target.parent_path().string());
    std::string error;
    if (!Engine::Files::WriteAtomic(file, driver_.ListElements(), &error)) return "the dump was not written: " + error;
    return {};
}

} // namespace Star::App
