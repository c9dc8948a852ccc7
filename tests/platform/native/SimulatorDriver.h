#pragma once
// Drives the native-SDK simulator from tests: frames on the fake clock, each followed by a
// Flush, so whatever the simulator made due has reached its listener before the next frame.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/native/NativeSdkSimulator.h"
#include "platform/runtime/Runtime.h"

namespace StarTest {

// Runs frames of `dt` until `seconds` have passed (at least one frame).
inline void RunFlushing(Engine::FakeTimeRuntime& rt, Engine::NativeSdkSimulator& sim, double seconds,
                        double dt = 1.0 / 60.0) {
    double target = rt.Fake().RealtimeSinceStartup() + seconds - 1e-9;
    do {
        rt.Fake().Advance(dt);
        rt.Tick();
        sim.Flush();
    } while (rt.Fake().RealtimeSinceStartup() < target);
}

// Listens to the simulator and keeps what arrived, when (fake real time) and on which thread.
class SimulatorProbe {
public:
    struct Message {
        double time;
        std::string text;
        nlohmann::ordered_json json;
        bool offMainThread;
    };

    SimulatorProbe(Engine::FakeTimeRuntime& rt, Engine::NativeSdkSimulator& sim) : rt_(rt), sim_(sim) {
        sim_.SetListener([this](const std::string& text) {
            std::lock_guard lock(mutex_);
            arrived_.push_back({text, std::this_thread::get_id() != mainThread_});
        });
    }
    ~SimulatorProbe() { sim_.SetListener({}); }

    void Run(double seconds) {
        double target = rt_.Fake().RealtimeSinceStartup() + seconds - 1e-9;
        do {
            RunFlushing(rt_, sim_, 0);
            Collect();
        } while (rt_.Fake().RealtimeSinceStartup() < target);
    }
    // Messages the simulator sent at once, without a frame.
    void Collect() {
        sim_.Flush();
        std::lock_guard lock(mutex_);
        for (auto& [text, off] : arrived_)
            messages.push_back({rt_.Fake().RealtimeSinceStartup(), text, nlohmann::ordered_json::parse(text), off});
        arrived_.clear();
    }
    // "method_name method_params0 method_params1" of each message, e.g. "ready 2 ad_unifiedrv".
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (auto& m : messages) {
            auto& data = m.json["module_call_method_data"];
            std::string line = data["method_name"].get<std::string>();
            for (const char* key : {"method_params0", "method_params1"})
                if (data.contains(key)) line += " " + (data[key].is_string() ? data[key].get<std::string>() : data[key].dump());
            out.push_back(line);
        }
        return out;
    }

    std::vector<Message> messages;

private:
    Engine::FakeTimeRuntime& rt_;
    Engine::NativeSdkSimulator& sim_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<std::pair<std::string, bool>> arrived_;
};

} // namespace StarTest
