#pragma once
// What the reward popups share on screen: the panel's entrance and the native band under them.
namespace Engine {
class Node;
}

namespace Star {

// The panel grows from nothing to its full size in 0.5 s with an out-back ease.
void PopIn(Engine::Node& panel);
// The native band "ad_native" below the popup, shown when it opens and removed when it closes.
void ShowPopupBand();
void ClosePopupBand();

} // namespace Star
