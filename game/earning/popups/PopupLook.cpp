/*
 * Gives popups a shared entrance animation and a matching pair of calls for the native ad, to be
 * made on opening and on closing.
 */
#include "game/earning/popups/PopupLook.h"

#include "game/earning/AdsManager.h"
#include "platform/anim/NodeTweens.h"
#include "platform/scene/Node.h"

namespace Star {
namespace {
constexpr float kPopInSeconds = 0.5f;
} // namespace

void PopIn(Engine::Node& panel) {
    // The scale is zeroed first because the tween starts from the current scale; the out-back ease
    // passes 1 briefly before settling there.
    panel.SetLocalScale({0, 0, 0});
    Engine::DOScale(panel, 1, kPopInSeconds).SetEase(Engine::Ease::OutBack);
}

void ShowPopupBand() { Ads::AdsManager::Instance()->ShowNativeAd(Ads::AdsManager::AD_NATIVE); }

void ClosePopupBand() { Ads::AdsManager::Instance()->CloseAd(Ads::AdsManager::AD_NATIVE); }

} // namespace Star
