#pragma once
// A native side scripted by the test: it records every text the game sends, answers by method
// name, and delivers texts to the game's listener from a thread of its own, as a native SDK does.
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/native/NativeChannel.h"

namespace StarTest {

class ScriptedChannel final : public Engine::NativeChannel {
public:
    std::string Call(const std::string& jsonText) override {
        sent.push_back(jsonText);
        auto message = nlohmann::ordered_json::parse(jsonText, nullptr, false);
        if (!message.is_object()) return {};
        auto method = message["module_call_method_data"].value("method_name", "");
        auto it = answers.find(method);
        return it == answers.end() ? std::string() : it->second;
    }
    void SetListener(Listener l) override {
        std::lock_guard lock(mutex_);
        listener_ = std::move(l);
    }
    bool HasListener() {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(listener_);
    }

    // Hands `text` to the listener on another thread and waits until it has been handed over.
    void Deliver(const std::string& text) {
        std::thread([this, text] {
            std::lock_guard lock(mutex_);
            if (listener_) listener_(text);
        }).join();
    }

    // The method object of each sent message, without the module wrapper, and the module numbers.
    std::vector<nlohmann::ordered_json> SentMethods(int module = -1) const {
        std::vector<nlohmann::ordered_json> out;
        for (auto& text : sent) {
            auto message = nlohmann::ordered_json::parse(text);
            if (module < 0 || message["module_name"] == module) out.push_back(message["module_call_method_data"]);
        }
        return out;
    }

    std::vector<std::string> sent;
    std::map<std::string, std::string> answers; // by method name

private:
    std::mutex mutex_;
    Listener listener_;
};

} // namespace StarTest
