/*
 * Turns script text into checked command lines, stopping at the first line that does not read.
 * ParseScript splits the text into lines, takes the command word, and looks up its Syntax in the
 * Commands table; that entry says how the rest is cut into arguments and which check judges them.
 * The checks call the same public readers the runner later uses, so a line that passes here
 * converts there too. LoadScript only adds reading the file and puts its failure in the same error
 * field.
 */
#include "app/star/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "app/star/Options.h"
#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Text.h"

namespace Star::App {
namespace {

constexpr double kLongestSeconds = 100 * 365.25 * 86400;
// Text rather than a number, because it takes the place of a written limit among the arguments and
// goes through ReadSeconds like one.
constexpr const char* kDefaultWaitLimit = "10";

using Engine::Text::Trim;

// The next word, or a "quoted" text with \", \\ and \n escapes; false for an unclosed quote.
bool NextToken(std::string_view& rest, std::string& token) {
    rest = Trim(rest);
    token.clear();
    if (rest.empty()) return true;
    // Only a quote at the front opens a quoted text; in a word such as a"b it is an ordinary
    // character.
    if (rest.front() != '"') {
        size_t end = rest.find_first_of(" \t");
        token = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        return true;
    }
    // Starts after the opening quote. A backslash before any character but n yields that character
    // itself, so "a\"b" gives a"b and "\t" gives a plain t.
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            ++i;
            token += rest[i] == 'n' ? '\n' : rest[i];
        } else if (rest[i] == '"') {
            rest = rest.substr(i + 1);
            return true;
        } else {
            token += rest[i];
        }
    }
    return false;
}

// A word, one that may be absent, a text that runs to the end of the line (or is quoted), or
// a text that may be absent.
enum class Arg { Word, OptionalWord, Text, OptionalText };
using Check = std::string (*)(const std::vector<std::string>&);

// Optional kinds must stand last in args, since reading stops at the first one that is absent. The
// check runs after the required arguments have been found, so it may index those without testing
// the size; optional ones it has to test.
struct Syntax {
    std::vector<Arg> args;
    Check check = nullptr; // the reason the arguments do not read, or empty
};

std::string CheckCount(const std::vector<std::string>& args) {
    int count;
    return ReadCount(args[0], count) ? "" : "not a frame count";
}

std::string CheckSeconds(const std::vector<std::string>& args) {
    double seconds;
    return ReadSeconds(args[0], seconds) ? "" : "not a number of seconds";
}

std::string CheckWaitUntil(const std::vector<std::string>& args) {
    double seconds;
    // Index 1 is the limit even when the line gives it last: ParseScript moves it in behind the
    // path.
    return ReadSeconds(args[1], seconds) ? "" : "not a number of seconds";
}

// The table's two words and an optional third cover both forms, so the exact count is settled
// here: "ads next reward on" fits the table but is refused.
std::string CheckAds(const std::vector<std::string>& args) {
    if (args[0] == "next") {
        if (args.size() != 2) return "not ads next OUTCOME";
        return Engine::ParseShowOutcome(args[1]) ? "" : "not an outcome (reward, close-first, skip, error, silent)";
    }
    if (args[0] == "fill") {
        if (args.size() != 3) return "not ads fill PLACEMENT on|off";
        return args[2] == "on" || args[2] == "off" ? "" : "not on or off";
    }
    return "not ads next or ads fill";
}

std::string CheckClock(const std::vector<std::string>& args) {
    // Only the form matters here, so the base time is 0; the runner reads the argument again
    // against the clock of that moment.
    return ReadClockTarget(args[0], 0) ? "" : "not a duration (+1d, +10m) or an ISO-8601 time";
}

const std::map<std::string, Syntax, std::less<>>& Commands() {
    static const std::map<std::string, Syntax, std::less<>> commands{
        {"frames", {{Arg::Word}, CheckCount}},
        {"wait", {{Arg::Word}, CheckSeconds}},
        {"wait-until", {{Arg::Word, Arg::OptionalText}, CheckWaitUntil}},
        {"tap", {{Arg::Word}}},
        {"expect-text", {{Arg::Word, Arg::Text}}},
        {"expect-active", {{Arg::Word}}},
        {"expect-inactive", {{Arg::Word}}},
        {"expect-log", {{Arg::Text}}},
        {"expect-no-log", {{Arg::Text}}},
        {"dump", {{Arg::Word}}},
        {"clock", {{Arg::Text}, CheckClock}},
        {"pause", {{Arg::Word}, CheckSeconds}},
        {"ads", {{Arg::Word, Arg::Word, Arg::OptionalWord}, CheckAds}},
        {"screenshot", {{Arg::Word}}},
        {"quit", {}},
    };
    return commands;
}

// Takes a closing "within SECONDS" off a wait-until line's rest; "10" when there is none.
std::string TakeWaitLimit(std::string_view& rest) {
    // Works from the end of the line. For "Main/title Hello within 5" the last space splits off
    // "5", the word before it is "within", and rest shrinks to "Main/title Hello". Without that
    // word rest keeps its text. The limit is returned unchecked; CheckWaitUntil judges it later.
    rest = Trim(rest);
    size_t space = rest.find_last_of(" \t");
    // A line that ends in a quoted text has no limit after it.
    if (space == std::string_view::npos || rest.back() == '"') return kDefaultWaitLimit;
    std::string_view before = Trim(rest.substr(0, space));
    size_t wordStart = before.find_last_of(" \t");
    std::string_view word = wordStart == std::string_view::npos ? before : before.substr(wordStart + 1);
    if (word != "within") return kDefaultWaitLimit;
    std::string limit(rest.substr(space + 1));
    // A line that held nothing but the limit leaves rest empty, which ParseScript reports as a
    // missing argument.
    rest = wordStart == std::string_view::npos ? std::string_view{} : before.substr(0, wordStart);
    return limit;
}

} // namespace

// The end must be reached as well, or "10x" would read as 10. A leading space or plus sign is
// refused. After a false return, out may still have been changed: "-3" stores -3 before the range
// test fails.
bool ReadCount(const std::string& text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

bool ReadSeconds(const std::string& text, double& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The range test also turns away "inf" and "nan", which from_chars accepts: the first exceeds
    // the limit, and the second fails every comparison.
    return error == std::errc() && end == text.data() + text.size() && out >= 0 && out <= kLongestSeconds;
}

int FramesFor(double seconds) {
    // Rounds up, so 0.51 s is 30.6 and takes 31 frames. The small subtraction keeps a product that
    // lands a hair above a whole number, through floating-point rounding, from costing an extra
    // frame; for 0 s the result is still 0.
    double frames = std::ceil(seconds * 60 - 1e-6);
    // The longest span ReadSeconds allows is far more frames than an int holds, and casting such a
    // double would be undefined, so the count stops at the largest int.
    return frames >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(frames);
}

std::optional<std::int64_t> ReadClockTarget(const std::string& text, std::int64_t utcNowMilliseconds) {
    if (!text.empty() && text.front() == '+') {
        auto duration = ParseDuration(text);
        if (!duration) return std::nullopt;
        return utcNowMilliseconds + *duration;
    }
    auto moment = ParseStartTime(text);
    if (!moment) return std::nullopt;
    return moment->utcMilliseconds;
}

ParsedScript ParseScript(std::string_view text, std::string_view name) {
    ParsedScript out{std::string(name), {}, {}};
    int number = 0;
    // The counter advances in the loop header so that blank and comment lines, which continue,
    // still count. With <= an empty text or a closing newline gives one last blank line, which is
    // skipped.
    for (size_t start = 0; start <= text.size(); ++number) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        ScriptLine parsed{number + 1, {}, {}, std::string(line)};
        auto fail = [&](const std::string& why) {
            // The lines accepted so far stay in the result, so a caller has to look at error
            // before running them.
            out.error = std::string(name) + ":" + std::to_string(parsed.number) + ": " + why + ": " + parsed.source;
            return out;
        };
        std::string_view rest = line;
        NextToken(rest, parsed.command);
        auto command = Commands().find(parsed.command);
        if (command == Commands().end()) return fail("unknown command");
        std::string limit;
        // Must come before the arguments are cut, because an unquoted text would take "within 5"
        // as part of itself.
        if (parsed.command == "wait-until") limit = TakeWaitLimit(rest);
        for (Arg kind : command->second.args) {
            std::string token;
            rest = Trim(rest);
            // A text may be empty only when it is written as "".
            if (rest.empty()) {
                if (kind == Arg::OptionalText || kind == Arg::OptionalWord) break;
                return fail("missing argument");
            }
            // An unquoted text keeps its inner spaces and quotes. A quoted one ends at its closing
            // quote, and whatever follows it is caught below as too many arguments.
            if ((kind == Arg::Text || kind == Arg::OptionalText) && rest.front() != '"') {
                token = std::string(rest);
                rest = {};
            } else if (!NextToken(rest, token)) {
                return fail("unclosed quote");
            }
            parsed.arguments.push_back(std::move(token));
            // limit is non-empty for wait-until alone. "wait-until A/b Hi within 5" becomes A/b,
            // 5, Hi, so the text is at index 2 if there is one.
            if (!limit.empty() && parsed.arguments.size() == 1) parsed.arguments.push_back(limit);
        }
        if (!Trim(rest).empty()) return fail("too many arguments");
        if (command->second.check)
            if (std::string why = command->second.check(parsed.arguments); !why.empty()) return fail(why);
        out.lines.push_back(std::move(parsed));
    }
    return out;
}

ParsedScript LoadScript(const std::string& file) {
    // Messages name the file without its directory.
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

} // namespace Star::App
