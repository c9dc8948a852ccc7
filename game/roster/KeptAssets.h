#pragma once
// Assets the game asks for again and again (the star pictures, the sprite atlases, the board's
// glow): each is loaded once per engine and kept, and asks that come while it loads wait for that
// same load. `LatestAsks` lets a target that is asked for several pictures in a row show the last
// one asked for, whichever load ends first.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/runtime/Task.h"

namespace Engine {
class Asset;
}

namespace Star {

class KeptAssets {
public:
    // The asset at `path`; null (logged by the loader) when there is none, and then forgotten,
    // so the next ask tries again. The loads end with the engine.
    static Engine::Task<std::shared_ptr<const Engine::Asset>> Load(const std::string& path);
};

// The number of the last ask per target.
class LatestAsks {
public:
    std::uint64_t Ask(const void* target) { return latest_[target] = ++asks_; }
    // True when `ask` is still the last one for `target`, which is then forgotten.
    bool Answer(const void* target, std::uint64_t ask) {
        auto mine = latest_.find(target);
        if (mine == latest_.end() || mine->second != ask) return false;
        latest_.erase(mine);
        return true;
    }

private:
    std::unordered_map<const void*, std::uint64_t> latest_;
    std::uint64_t asks_ = 0;
};

} // namespace Star
