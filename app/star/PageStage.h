#pragma once
// A scene component for trying pages alone, before or beside the start-up flow: it starts what
// that flow would (the native SDK object with its advertisement and analytics bridges, the
// advertisements, the back end's time and login, the income service), can give a new player a
// few levels to look at, and then opens the pages it names. The scenes under assets/keyed/Dev
// use it:
//   {"type": "Star.App.PageStage", "pages": ["Train/UITrain"],
//    "player": {"levels": 8, "money": "12000", "redPackets": [2]}}
// "player" applies only to a player without any level, so a data folder played on keeps its state.
// A member of the wrong kind is logged and left out; the others still apply.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bigint/BigInteger.h"
#include "platform/json/Json.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace Vesko {
class VeskoSDK;
}

namespace Star::App {

class PageStage : public Engine::Component {
public:
    PageStage();
    ~PageStage() override;

    // What "player" gives a new player.
    struct NewPlayer {
        int levels = 0;
        Engine::BigInteger money;
        std::vector<int> redPackets; // levels whose red packet is waiting
    };

    void Deserialize(const Engine::Json& properties) override;
    const std::vector<std::string>& Pages() const { return pages_; }
    const std::optional<NewPlayer>& Player() const { return player_; }

protected:
    void Start() override;

private:
    Engine::Task<void> Begin();
    void SeedPlayer();

    std::vector<std::string> pages_;
    std::optional<NewPlayer> player_;
    std::unique_ptr<Vesko::VeskoSDK> sdk_;
};

} // namespace Star::App
