#pragma once
// The tests run their helper programs through the engine's child processes.
#include "platform/runtime/ChildProcess.h"

namespace StarTest {
using Engine::ChildProcess;
} // namespace StarTest
