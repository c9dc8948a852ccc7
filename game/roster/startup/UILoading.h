#pragma once
// The loading page of the first scene. It brings up the native SDK and its advertisement and
// analytics bridges, records the player's consent, synchronises time and logs in while the bar
// fills and the game scene loads in the background, then switches to the game scene.
#include <string>

#include "framework/pages/PageBase.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneManager.h"

namespace Engine {
class Image;
class RichText;
} // namespace Engine

namespace Star {

class UILoading : public OFramework::Page::PageBase {
public:
    static constexpr const char* kGameScene = "Game/Game";
    static constexpr const char* kPrivacyPopup = "Loading/UIPrivacyPopup";
    // Without failures the bar fills in this many seconds.
    static constexpr float kFillSeconds = 2.5f;

    Engine::WeakRef<Engine::Image> progressImage;
    Engine::WeakRef<Engine::RichText> numTex;

    float Progress() const { return m_Progress; }
    // Clamps to 0..1, fills the bar and shows the whole percent (truncated).
    void SetProgress(float value);

    void OnAgree(bool isAgree);
    // Runs once: the login, the bar and the scene load, then the switch to the game scene.
    Engine::Task<void> StartLogin();
    Engine::Task<void> PreLoadAb();
    // Time synchronisation and login, attempted until the time synchronisation succeeds.
    Engine::Task<void> LoginServer();
    // Fills the bar over kFillSeconds; ends early when an attempt fails.
    Engine::Task<void> InitProgress();

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageAwake() override;
    void OnPageCreate(const OFramework::Arguments& args) override;

private:
    // Activates the loaded game scene and reports the loading done; outlives the page, which
    // the scene change ends.
    static Engine::Task<void> EnterGameScene(Engine::SceneInstance scene);

    float m_Progress = 0;
    bool _resetProgress = false;
    bool loginStarted_ = false;
    // The bar's animation; a new attempt after a failed one starts it again.
    Engine::Task<void> progress_;
};

} // namespace Star
