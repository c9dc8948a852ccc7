/*
 * Answers what device this is. The identifier is read from the data folder or made from 16 random
 * bytes, then cached in a service of the current runtime, so a new runtime reads the file again.
 * The model and system texts come from Linux system files and uname, with fallbacks, and are
 * worked out once per process.
 */
#include "platform/runtime/SystemInfo.h"

#include <sys/utsname.h>

#include <algorithm>

#include "platform/runtime/Application.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Text.h"

namespace Engine {
namespace {

struct DeviceState {
    std::string identifier;
};

// A file that cannot be read counts as empty text, which the callers treat as no value.
std::string ReadTrimmed(const std::string& path) { return std::string(Text::Trim(Files::ReadAll(path).value_or(""))); }

bool IsIdentifier(const std::string& text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string NewIdentifier() {
    unsigned char bytes[16];
    if (!OsRandomBytes(bytes, sizeof bytes)) {
        // Without the OS source the engine's generator is the best there is.
        for (auto& b : bytes) b = static_cast<unsigned char>(Random::Range(0, 256));
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        // High half first: the byte 167 becomes "a7", so 16 bytes give the 32 digits IsIdentifier
        // asks for.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string LoadOrCreateIdentifier() {
    std::string path = Application::persistentDataPath() + "/device_id";
    if (Files::Exists(path)) {
        std::string stored = ReadTrimmed(path);
        if (IsIdentifier(stored)) return stored;
        std::string copy;
        // Copied aside first, because the write below replaces the file.
        Files::CopyAside(path, ".corrupt-", &copy);
        Debug::LogError("The stored device identifier is unreadable; kept it as " + (copy.empty() ? "nothing" : copy) +
                        " and made a new one");
    }
    std::string identifier = NewIdentifier();
    std::string error;
    // A failed write is only logged; this runtime goes on with the identifier it could not store.
    if (!Files::WriteAtomic(path, identifier + "\n", &error))
        Debug::LogError("Cannot store the device identifier: " + error);
    return identifier;
}

} // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    auto& state = Runtime::Current().Service<DeviceState>();
    if (state.identifier.empty()) state.identifier = LoadOrCreateIdentifier();
    return state.identifier;
}

std::string SystemInfo::deviceModel() {
    static const std::string model = [] {
        std::string vendor = ReadTrimmed("/sys/devices/virtual/dmi/id/sys_vendor");
        std::string product = ReadTrimmed("/sys/devices/virtual/dmi/id/product_name");
        // A vendor without a product is not used; the machine type from uname stands in, and "PC"
        // if that fails too.
        if (!product.empty()) return vendor.empty() ? product : vendor + " " + product;
        utsname name{};
        return uname(&name) == 0 ? std::string(name.machine) : std::string("PC");
    }();
    return model;
}

std::string SystemInfo::operatingSystem() {
    static const std::string system = [] {
        utsname name{};
        std::string text = uname(&name) == 0 ? std::string(name.sysname) + " " + name.release : "Linux";
        if (auto os = Files::ReadAll("/etc/os-release")) {
            size_t at = os->find("PRETTY_NAME=");
            if (at != std::string::npos) {
                size_t end = os->find('\n', at);
                // 12 is the length of "PRETTY_NAME="; the value runs to the end of its line, or to
                // the end of the text when no newline follows.
                std::string pretty = os->substr(at + 12, end == std::string::npos ? std::string::npos : end - at - 12);
                pretty.erase(std::remove(pretty.begin(), pretty.end(), '"'), pretty.end());
                if (!pretty.empty()) text += " " + pretty;
            }
        }
        return text;
    }();
    return system;
}

} // namespace Engine
