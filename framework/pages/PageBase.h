#pragma once
// The component of every page: a screen or popup made from a layout template and opened by path
// through the page manager. Its flags come from the template:
//   {"type": "Star.UIGiftPopup", "_isPopup": true, "_isCached": false, "_uiLayer": "Window",
//    "_pageAnimation": "", "_useAnimation": true, "_createAni": "Common/Anim/popup_open", ...}
// (`_pageAnimation` is the child path of the node with the Animation; clips are clip paths).
//
// Callbacks, in the order a page meets them: OnPageAwake when the object is made, OnPageCreate
// with the open's values, OnPageStart before its first frame, OnPopupPause/OnPopupResume while a
// popup above it is open, OnPageClose, and OnPageDestroy unless it is cached for reuse (a
// reopened cached page gets OnPageCreate again, but no Awake or Start).
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/core/Arguments.h"
#include "framework/pages/E_PageLayer.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace Engine {
class Animation;
class AnimationClip;
} // namespace Engine

namespace OFramework::Page {

// What a page's Delay throws once the page is closed.
class PageCloseException : public std::runtime_error {
public:
    PageCloseException() : std::runtime_error("Page Close Exception") {}
};

class PageBase : public Engine::Component {
public:
    bool isPopup() const { return _isPopup; }
    bool isStackPopup() const { return _isStackPopup; }
    bool isSingleton() const { return _isSingleton; }
    bool isCloseOnSceneUnload() const { return _isCloseOnSceneUnload; }
    bool isCached() const { return _isCached; }
    bool IsAutoRelease() const { return _isAutoRelease; }
    bool IsClosed() const { return _isClosed; }
    bool IsClosing() const { return _isClosing; }
    // A popup always sits on the Popup layer.
    virtual E_PageLayer UILayer() const { return _isPopup ? E_PageLayer::Popup : _uiLayer; }
    // The player of the page's clips; with `_useAnimation`, the page's own (added when absent).
    Engine::Animation* PageAnimation();
    const std::shared_ptr<const Engine::AnimationClip>& CreateAni() const { return _createAni; }
    const std::shared_ptr<const Engine::AnimationClip>& CloseAni() const { return _closeAni; }

    // Closes through the page manager, without the close clip.
    void Close();
    // Plays the close clip, then closes (unless something closed the page meanwhile).
    Engine::Task<void> CloseAsync();
    void CloseAsyncForget();
    // Ends on the first frame on which the page is closed.
    Engine::Task<void> WaitForClose();
    // Ends after `seconds` of game time, or throws PageCloseException as soon as the page is
    // found closed.
    Engine::Task<void> Delay(float seconds);
    // Plays the clip on the page's animation until it stops or the page closes; a failure is
    // logged and the task ends normally.
    Engine::Task<void> PlayPageAnimationClip(std::shared_ptr<const Engine::AnimationClip> clip);

    // The class name without its namespace ("UIGiftPopup"), for log lines.
    std::string PageClassName() const;

    void Deserialize(const Engine::Json& properties) override;
    std::string Describe() const override;

protected:
    virtual void OnPageAwake() {}
    virtual void OnPageStart() {}
    virtual void OnPageDestroy() {}
    virtual void OnPageCreate(const Arguments& args) { (void)args; }
    virtual void OnPageClose() {}
    virtual void OnPopupResume() {}
    virtual void OnPopupPause() {}

    void Awake() final { OnPageAwake(); }
    void Start() final { OnPageStart(); }
    void OnDestroy() final { OnPageDestroy(); }

    bool _isPopup = false;
    bool _isStackPopup = true;
    bool _isSingleton = true;
    bool _isCloseOnSceneUnload = true;
    bool _isCached = false;
    bool _isAutoRelease = false;
    E_PageLayer _uiLayer = E_PageLayer::Default;
    Engine::WeakRef<Engine::Animation> _pageAnimation;
    bool _useAnimation = false;
    std::shared_ptr<const Engine::AnimationClip> _createAni;
    std::shared_ptr<const Engine::AnimationClip> _closeAni;
    bool _isClosing = false;
    bool _isClosed = false;

private:
    friend class PageManager;
    // The manager's steps.
    void OnCreate(const Arguments& args);
    void MarkClosed();
    void Pause();
    void Resume();
};

} // namespace OFramework::Page
