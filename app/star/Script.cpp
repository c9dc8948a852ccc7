#include "app/star/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiDriver.h"

namespace Star::App {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The next word, or a "quoted" text with \" and \\ escapes; false for an unclosed quote.
bool NextToken(std::string_view& rest, std::string& token) {
    rest = Trim(rest);
    token.clear();
    if (rest.empty()) return true;
    if (rest.front() != '"') {
        size_t end = rest.find_first_of(" \t");
        token = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        return true;
    }
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            token += rest[++i];
        } else if (rest[i] == '"') {
            rest = rest.substr(i + 1);
            return true;
        } else {
            token += rest[i];
        }
    }
    return false;
}

enum class Rest { None, Word, Text };
// Each command's arguments: words, and for expect-text a final text.
const std::map<std::string, std::vector<Rest>, std::less<>>& Commands() {
    static const std::map<std::string, std::vector<Rest>, std::less<>> commands{
        {"frames", {Rest::Word}},
        {"wait", {Rest::Word}},
        {"tap", {Rest::Word}},
        {"expect-text", {Rest::Word, Rest::Text}},
        {"expect-active", {Rest::Word}},
        {"expect-inactive", {Rest::Word}},
        {"screenshot", {Rest::Word}},
        {"quit", {}},
    };
    return commands;
}

bool ReadCount(const std::string& text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

bool ReadSeconds(const std::string& text, double& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0 && std::isfinite(out);
}

// The frames a frames or wait line runs: a wait is whole frames of 1/60 s, at least its seconds.
int FrameCount(const ScriptLine& line) {
    if (line.command == "frames") {
        int count = 0;
        ReadCount(line.arguments[0], count);
        return count;
    }
    double seconds = 0;
    ReadSeconds(line.arguments[0], seconds);
    double frames = std::ceil(seconds * 60 - 1e-6);
    return frames >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(frames);
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

} // namespace

ParsedScript ParseScript(std::string_view text, std::string_view name) {
    ParsedScript out{std::string(name), {}, {}};
    int number = 0;
    for (size_t start = 0; start <= text.size(); ++number) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        ScriptLine parsed{number + 1, {}, {}, std::string(line)};
        auto fail = [&](const std::string& why) {
            out.error = std::string(name) + ":" + std::to_string(parsed.number) + ": " + why + ": " + parsed.source;
            return out;
        };
        std::string_view rest = line;
        NextToken(rest, parsed.command);
        auto command = Commands().find(parsed.command);
        if (command == Commands().end()) return fail("unknown command");
        for (Rest kind : command->second) {
            std::string token;
            rest = Trim(rest);
            // A text may be empty only when it is written as "".
            if (rest.empty()) return fail("missing argument");
            if (kind == Rest::Text && rest.front() != '"') {
                token = std::string(rest);
                rest = {};
            } else if (!NextToken(rest, token)) {
                return fail("unclosed quote");
            }
            parsed.arguments.push_back(std::move(token));
        }
        if (!Trim(rest).empty()) return fail("too many arguments");
        int count;
        double seconds;
        if (parsed.command == "frames" && !ReadCount(parsed.arguments[0], count)) return fail("not a frame count");
        if (parsed.command == "wait" && !ReadSeconds(parsed.arguments[0], seconds)) return fail("not a number of seconds");
        out.lines.push_back(std::move(parsed));
    }
    return out;
}

ParsedScript LoadScript(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    std::ifstream in(file, std::ios::binary);
    std::string text;
    bool read = static_cast<bool>(in);
    try {
        if (read) text.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure&) { // a read error; an empty file is an empty script
        read = false;
    }
    if (!read) return {name, {}, name + ": the script cannot be read"};
    return ParseScript(text, name);
}

ScriptRunner::Outcome ScriptRunner::Run(const std::vector<ScriptLine>& lines, std::string_view name) {
    Outcome outcome;
    for (const ScriptLine& line : lines) {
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
    outcome.quit = Engine::Application::IsQuitRequested();
    return outcome;
}

std::string ScriptRunner::Execute(const ScriptLine& line, bool& quit) {
    const std::string& command = line.command;
    const auto& args = line.arguments;
    if (command == "frames" || command == "wait") {
        int count = FrameCount(line);
        for (int i = 0; i < count && !Engine::Application::IsQuitRequested(); ++i) driver_.RunFrames(1);
    } else if (command == "tap") {
        Engine::Node* node = driver_.Find(args[0]);
        if (!node) return "no element at " + args[0];
        if (!driver_.Tap(*node)) Engine::Debug::LogWarning("Script: the tap on " + args[0] + " hit something covering it");
    } else if (command == "expect-text") {
        Engine::Node* node = driver_.Find(args[0]);
        if (!node) return "no element at " + args[0];
        std::string shown = driver_.Text(*node);
        if (shown != args[1]) return "the text is " + Quote(shown) + ", not " + Quote(args[1]);
    } else if (command == "expect-active") {
        Engine::Node* node = driver_.Find(args[0]);
        if (!node) return "no element at " + args[0];
        if (!node->ActiveInHierarchy()) return "the element is inactive";
    } else if (command == "expect-inactive") {
        Engine::Node* node = driver_.Find(args[0]);
        if (node && node->ActiveInHierarchy()) return "the element is active";
    } else if (command == "screenshot") {
        if (!screenshot_ || !screenshot_(args[0])) return "no screenshot was written";
    } else if (command == "quit") {
        quit = true;
        Engine::Application::Quit();
    }
    return {};
}

} // namespace Star::App
