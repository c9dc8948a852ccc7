/*
 * Keeps the claimed tasks as the bits of one integer held by the engine's runtime; InitStateData
 * has to run before the other calls for them to see earlier claims.
 */
#include "game/data/TaskUtil.h"

#include "platform/runtime/PlayerPrefs.h"
#include "platform/runtime/Runtime.h"

namespace Star {
namespace {

struct TaskStates {
    std::uint32_t _taskStates = 0;
};

std::uint32_t& Mask() { return Engine::Runtime::Current().Service<TaskStates>()._taskStates; }

// The & 31 keeps the shift below the width of the integer, as a shift by 32 or more is undefined:
// index 33 gives bit 1.
std::uint32_t Bit(std::int32_t index) { return 1u << (static_cast<std::uint32_t>(index) & 31u); }

} // namespace

void TaskUtil::InitStateData() {
    Mask() = 0;
    if (Engine::PlayerPrefs::HasKey(_taskStateKey))
        Mask() = static_cast<std::uint32_t>(Engine::PlayerPrefs::GetInt(_taskStateKey));
}

bool TaskUtil::IsGained(std::int32_t index) { return (Mask() & Bit(index)) != 0; }

void TaskUtil::SetItemGainedState(std::int32_t index) {
    Mask() |= Bit(index);
    Engine::PlayerPrefs::SetInt(_taskStateKey, static_cast<std::int32_t>(Mask()));
    // A claim pays cash: it must survive the app being killed in the background.
    Engine::PlayerPrefs::Save();
}

void TaskUtil::ResetLoginFlag() { Mask() &= ~Bit(0); }

} // namespace Star
