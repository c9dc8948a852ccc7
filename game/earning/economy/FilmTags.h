#pragma once
// The tag marks of the film tab, on film rows and chooser cells alike: a tag the film needs and
// has covered (or the star brings) is a gold mark with brown text, any other a blue mark with
// cyan text.
#include <array>
#include <string>
#include <vector>

#include "platform/scene/Math.h"
#include "platform/scene/Object.h"

namespace Engine {
class Image;
class Node;
class RichText;
} // namespace Engine

namespace Star {

// Matched, unmatched.
inline const std::array<Engine::Color, 2> kFilmTagColors = {Engine::Color::FromBytes(185, 90, 5),
                                                             Engine::Color::FromBytes(66, 221, 255)};
inline constexpr int kTagPlaceCount = 5;

struct TagPlace {
    Engine::WeakRef<Engine::Image> img;
    Engine::WeakRef<Engine::RichText> txt;
};

// The five places "<folder><name>1_img" (text "<name>1_img/<name>1_txtpro") to 5 under `root`.
std::array<TagPlace, kTagPlaceCount> FindTagPlaces(const Engine::Node& root, const std::string& folder,
                                                   const std::string& name);
// Shows the tag in its place, or hides the place when `tag` is null.
void ShowTag(const TagPlace& place, const std::string* tag, bool matched,
             const std::array<Engine::Color, 2>& colors = kFilmTagColors);
bool Contains(const std::vector<std::string>& tags, const std::string& tag);

} // namespace Star
