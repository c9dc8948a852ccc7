#pragma once
// Small look-ups around stars (their table row, name, picture), the two shared sounds and the
// gameplay analytics event.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/cfg/OriginalAttribute.h"
#include "game/data/Pet.h"
#include "platform/runtime/DateTime.h"

namespace Engine {
class Image;
}

namespace Star {

class ToolsExts {
public:
    static constexpr const char* kClickAudio = "Common/Audio/click";
    static constexpr const char* kBgMusic = "Common/Audio/bgm";

    // The star table's row for the star (its PetID); null, logged, when the table has none.
    static std::shared_ptr<const Game::Cfg::OriginalAttributeEntry> OriginAttr(const Data::Pet& pet);
    // The row's name; empty when there is no row.
    static std::string PetName(const Data::Pet& pet);
    // The first unlocked-level record whose PetID is `id`; null when none is (or no records are
    // loaded).
    static std::shared_ptr<Data::Pet> FindPetFormUnlockById(std::int32_t id);
    // The PetIDs of stars or of pointers to stars, in order.
    template <class Range>
    static std::vector<std::int32_t> Ids(const Range& pets) {
        std::vector<std::int32_t> ids;
        for (const auto& pet : pets) {
            if constexpr (std::same_as<std::decay_t<decltype(pet)>, Data::Pet>) ids.push_back(pet.PetID());
            else ids.push_back(pet ? pet->PetID() : 0);
        }
        return ids;
    }
    // The table income of every unlocked level per second: profitNum / profitSpeed of each
    // unlocked star's row (a single-precision quotient, summed in double precision). Stars
    // without a row add nothing; a row without a period pays every second, as the income does.
    // Film payouts and the two-hours offer are this rate times a number of seconds.
    static double UnlockedProfitRate();
    // The local date-time of a time stamp in milliseconds since 1970-01-01 UTC.
    static Engine::DateTime Timestamp2DateTime(double value);

    // Shows the star's half-figure picture in `img` (LoadSprite).
    static void LoadStarHalfImg(Engine::Image* img, const Game::Cfg::OriginalAttributeEntry& row);
    // Loads the sprite atlas at path `atlas` and shows its sprite `name` in `image`; returns at
    // once. The load ends with the image, and when an image is asked for several pictures in a
    // row (a recycled list row) the last one asked for is the one it shows. An atlas is loaded
    // once per engine and kept.
    static void LoadSprite(Engine::Image* image, const std::string& atlas, const std::string& name);

    // The click sound and the background music (looping).
    static void PlayClickAudio();
    static void PlayBgMusic();
};

} // namespace Star
