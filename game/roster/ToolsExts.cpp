/*
 * Answers questions about stars from the configuration tables and the player's records, and puts
 * sprites and sounds on the page. The look-ups give null, empty or zero when the data is absent.
 * Pictures load asynchronously: LoadSprite registers the request with Asks, and ShowSprite awaits
 * the atlas, then touches the image only if it still exists and the request is still its latest.
 */
#include "game/roster/ToolsExts.h"

#include "framework/audio/AudioManager.h"
#include "framework/core/ODebug.h"
#include "framework/core/Ossel.h"
#include "game/data/LocalStorage.h"
#include "game/roster/KeptAssets.h"
#include "platform/assets/Asset.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Task.h"
#include "platform/ui/Image.h"

namespace Star {

using OFramework::ODebug;

namespace {

// Per image, the last picture it was asked for.
struct SpriteAsks : LatestAsks {};

LatestAsks& Asks() { return Engine::Runtime::Current().Service<SpriteAsks>(); }

// The strings are taken by value and the image as a weak reference because the coroutine outlives
// LoadSprite's call: by the time the atlas arrives, the caller's strings may be gone and the image
// destroyed.
Engine::Task<void> ShowSprite(Engine::WeakRef<Engine::Image> image, std::string atlas, std::string name,
                              std::uint64_t request) {
    auto load = KeptAssets::Load(atlas);
    const std::shared_ptr<const Engine::Asset> asset = co_await load;
    auto loaded = std::dynamic_pointer_cast<const Engine::SpriteAtlas>(asset);
    // Checked before the null test below, so an overtaken request neither logs an error nor
    // changes the image. If a row asks for A and then B, and A's atlas arrives last, A stops here.
    if (!image || !Asks().Answer(image.Get(), request)) co_return; // a later picture was asked for
    if (!loaded) {
        ODebug::LogError("Sprite atlas {0} cannot be loaded; {1} is not shown", atlas, name);
        co_return;
    }
    auto sprite = loaded->GetSprite(name);
    // An unknown name still goes on to SetSprite with null, so a reused image does not keep its
    // former picture; an atlas that fails to load leaves the image as it was.
    if (!sprite) ODebug::LogError("Sprite atlas {0} has no sprite {1}", atlas, name);
    image->SetSprite(std::move(sprite));
}

} // namespace

std::shared_ptr<const Game::Cfg::OriginalAttributeEntry> ToolsExts::OriginAttr(const Data::Pet& pet) {
    auto table = OFramework::Ossel::GetCfg<Game::Cfg::OriginalAttribute>();
    auto row = table ? table->EntryByKey(pet.PetID()) : nullptr;
    if (!row) ODebug::LogError("OriginalAttribute has no row {0}", pet.PetID());
    return row;
}

std::string ToolsExts::PetName(const Data::Pet& pet) {
    auto row = OriginAttr(pet);
    return row ? row->petName() : std::string();
}

std::shared_ptr<Data::Pet> ToolsExts::FindPetFormUnlockById(std::int32_t id) {
    auto* storage = Data::LocalStorage::Instance();
    if (!storage) return nullptr;
    for (auto& [level, pet] : storage->PlayerInfoData().UnlockPetsDic())
        if (pet && pet->PetID() == id) return pet;
    return nullptr;
}

double ToolsExts::UnlockedProfitRate() {
    auto* storage = Data::LocalStorage::Instance();
    if (!storage) return 0;
    double rate = 0;
    for (auto& [level, pet] : storage->PlayerInfoData().UnlockPetsDic()) {
        auto row = pet ? OriginAttr(*pet) : nullptr;
        if (!row) continue;
        // A period below 1 counts as 1, which also keeps zero out of the division: profitNum 30
        // gives 30 at period 0 and 7.5 at period 4.
        const int speed = row->profitSpeed() < 1 ? 1 : row->profitSpeed();
        rate += static_cast<float>(row->profitNum()) / static_cast<float>(speed);
    }
    return rate;
}

Engine::DateTime ToolsExts::Timestamp2DateTime(double value) {
    // The zone's offset at the instant itself, so summer time and changed zones read right.
    return Engine::DateTime::FromUnixMilliseconds(0).AddMilliseconds(value).ToLocalTime();
}

void ToolsExts::LoadStarHalfImg(Engine::Image* img, const Game::Cfg::OriginalAttributeEntry& row) {
    LoadSprite(img, row.halfAtlasName(), row.halfResName());
}

void ToolsExts::LoadSprite(Engine::Image* image, const std::string& atlas, const std::string& name) {
    if (!image) return;
    ShowSprite(Engine::WeakRef<Engine::Image>(image), atlas, name, Asks().Ask(image)).Forget(image->GetCancellationTokenOnDestroy());
}

// Without the audio manager (a build that starts no sound) the game stays silent.
void ToolsExts::PlayClickAudio() {
    if (auto* audio = OFramework::Ossel::AudioMgr()) audio->PlaySound(kClickAudio);
}

void ToolsExts::PlayBgMusic() {
    if (auto* audio = OFramework::Ossel::AudioMgr()) audio->PlayMusic(kBgMusic, true);
}


} // namespace Star
