#pragma once
// The game's fixed settings. The back end's address and the keys of its wire protocol are
// settings of the build (ServerSettings, with their environment overrides), never compiled in:
// BASE_URL reads them.
#include <cstdint>
#include <string>

namespace Star {

struct GameConsts {
    // The back end's origin with its stage path; endpoint paths are appended to it.
    static std::string BASE_URL();

    // Kept for the account screens; no flow reads them yet.
    static constexpr const char* DEFAULT_AVATAR = "0";
    static constexpr const char* DEFAULT_AVATAR_PATH = "Common/Textures/avatar";
    static constexpr std::int32_t REMOTE_TIME_OUT = 10;
};

} // namespace Star
