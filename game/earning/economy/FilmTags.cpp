/*
 * Looks up the tag marks under a row or cell once, then fills or hides them on each bind.
 * FindTagPlaces returns weak references in a fixed order, and ShowTag works on one of them at a
 * time, so callers pair place k with tag k.
 */
#include "game/earning/economy/FilmTags.h"

#include <algorithm>

#include "framework/core/ODebug.h"
#include "game/roster/ToolsExts.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace Star {
namespace {
constexpr const char* kAtlas = "Economy/Economy";
constexpr const char* kMatchedSprite = "jj_bq1";
constexpr const char* kUnmatchedSprite = "jj_bq2";
} // namespace

std::array<TagPlace, kTagPlaceCount> FindTagPlaces(const Engine::Node& root, const std::string& folder,
                                                   const std::string& name) {
    std::array<TagPlace, kTagPlaceCount> places;
    for (int k = 0; k < kTagPlaceCount; ++k) {
        const std::string img = name + std::to_string(k + 1) + "_img";
        // With name "StarTag", k = 0 looks for "StarTag1_img". A place that is not found is logged
        // and keeps its empty references, so later indexes do not shift and ShowTag can skip it.
        const Engine::Node* node = root.Find(folder + img);
        const Engine::Node* text = node ? node->Find(name + std::to_string(k + 1) + "_txtpro") : nullptr;
        if (!text) OFramework::ODebug::LogWarning("{0} has no tag place {1}", root.Name(), folder + img);
        if (node) places[k].img = node->GetComponent<Engine::Image>();
        if (text) places[k].txt = text->GetComponent<Engine::RichText>();
    }
    return places;
}

void ShowTag(const TagPlace& place, const std::string* tag, bool matched, const std::array<Engine::Color, 2>& colors) {
    if (!place.img) return;
    // Switched on every call, because a place hidden for an earlier star must come back when the
    // next one has a tag.
    place.img->GetNode().SetActive(tag != nullptr);
    if (!tag) return;
    ToolsExts::LoadSprite(place.img.Get(), kAtlas, matched ? kMatchedSprite : kUnmatchedSprite);
    if (place.txt) {
        place.txt->SetText(*tag);
        place.txt->SetColor(matched ? colors[0] : colors[1]);
    }
}

bool Contains(const std::vector<std::string>& tags, const std::string& tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

} // namespace Star
