#include "framework/pages/PageBase.h"

#include <nlohmann/json.hpp>

#include "framework/core/ODebug.h"
#include "framework/pages/PageManager.h"
#include "platform/anim/AnimAssets.h"
#include "platform/anim/Animation.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/Node.h"

namespace OFramework::Page {
namespace {

// A plain page, for templates whose page needs no code of its own.
const bool registered = Engine::ComponentRegistry::Register<PageBase>("OFramework.Page.PageBase");

void ReadFlag(const Engine::Json& properties, const char* name, bool& flag) {
    if (auto it = properties.find(name); it != properties.end()) {
        if (it->is_boolean()) flag = it->get<bool>();
        else Engine::Layouts::LogWarning(std::string(name) + " is not true or false; it stays " + (flag ? "true" : "false"));
    }
}

std::shared_ptr<const Engine::AnimationClip> ReadClip(const Engine::Json& properties, const char* name) {
    auto it = properties.find(name);
    if (it == properties.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return nullptr;
    return Engine::FindLayoutClip(it->get<std::string>());
}

} // namespace

std::string PageLayerName(E_PageLayer layer) {
    static const char* const names[] = {"Default", "Window", "Popup", "Top", "Hidden"};
    int index = static_cast<int>(layer);
    return index >= 0 && index < kPageLayerCount ? names[index] : std::to_string(index);
}

void PageBase::Deserialize(const Engine::Json& properties) {
    ReadFlag(properties, "_isPopup", _isPopup);
    ReadFlag(properties, "_isStackPopup", _isStackPopup);
    ReadFlag(properties, "_isSingleton", _isSingleton);
    ReadFlag(properties, "_isCloseOnSceneUnload", _isCloseOnSceneUnload);
    ReadFlag(properties, "_isCached", _isCached);
    ReadFlag(properties, "_isAutoRelease", _isAutoRelease);
    ReadFlag(properties, "_useAnimation", _useAnimation);
    if (auto it = properties.find("_uiLayer"); it != properties.end()) {
        if (auto layer = Engine::Layouts::ReadEnum(*it, {"Default", "Window", "Popup", "Top", "Hidden"});
            layer && *layer >= 0 && *layer < kPageLayerCount)
            _uiLayer = static_cast<E_PageLayer>(*layer);
        else
            Engine::Layouts::LogWarning("_uiLayer names no page layer; the page stays on " + PageLayerName(_uiLayer));
    }
    if (auto it = properties.find("_pageAnimation"); it != properties.end() && it->is_string())
        _pageAnimation = LayoutComponent<Engine::Animation>(it->get<std::string>());
    _createAni = ReadClip(properties, "_createAni");
    _closeAni = ReadClip(properties, "_closeAni");
}

std::string PageBase::Describe() const {
    std::string text = PageClassName();
    if (_isClosed) text += " closed";
    else if (_isClosing) text += " closing";
    return text;
}

std::string PageBase::PageClassName() const {
    std::string name = TypeName();
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

Engine::Animation* PageBase::PageAnimation() {
    if (!_pageAnimation && _useAnimation) _pageAnimation = GetNode().GetOrAddComponent<Engine::Animation>();
    return _pageAnimation.Get();
}

void PageBase::Close() {
    if (!_isClosed) PageManager::Require().ClosePage(this);
}

Engine::Task<void> PageBase::CloseAsync() {
    if (_isClosed || _isClosing) co_return;
    _isClosing = true;
    Engine::WeakRef<PageBase> page(this);
    auto play = PlayPageAnimationClip(_closeAni);
    co_await play;
    if (!page) co_return; // destroyed while the clip played (its parent went, say)
    if (!_isClosed) PageManager::Require().ClosePage(this);
    _isClosing = false;
}

void PageBase::CloseAsyncForget() { CloseAsync().Forget(GetCancellationTokenOnDestroy()); }

Engine::Task<void> PageBase::WaitForClose() {
    // A destroyed page was closed first.
    Engine::WeakRef<PageBase> page(this);
    const auto* watched = &page;
    auto closed = [watched] { return !*watched || (*watched)->_isClosed; };
    co_await Engine::WaitUntil(closed);
}

Engine::Task<void> PageBase::Delay(float seconds) {
    Engine::WeakRef<PageBase> page(this);
    const auto* watched = &page;
    auto& loop = Engine::Runtime::Current().Loop();
    const auto* clock = &loop;
    const double end = loop.Time() + seconds;
    auto over = [watched, clock, end] { return !*watched || (*watched)->_isClosed || clock->Time() >= end; };
    co_await Engine::WaitUntil(over);
    if (!page || page->_isClosed) throw PageCloseException();
}

Engine::Task<void> PageBase::PlayPageAnimationClip(std::shared_ptr<const Engine::AnimationClip> clip) {
    Engine::WeakRef<Engine::Animation> player(PageAnimation());
    if (!player || !clip) co_return;
    try {
        player->AddClip(clip, clip->name);
        player->SetClip(clip);
        if (!player->Play()) throw std::runtime_error("the clip " + clip->name + " did not start");
    } catch (const std::exception& e) {
        ODebug::LogWarning("Page {0} Create Animation Play Failed, Exception = {1}", PageClassName(), e.what());
        co_return;
    }
    Engine::WeakRef<PageBase> page(this);
    const auto* watchedPage = &page;
    const auto* watchedPlayer = &player;
    auto stopped = [watchedPage, watchedPlayer] {
        return !*watchedPage || (*watchedPage)->_isClosed || !*watchedPlayer || !(*watchedPlayer)->IsPlaying();
    };
    co_await Engine::WaitUntil(stopped);
}

void PageBase::OnCreate(const Arguments& args) {
    _isClosing = false;
    _isClosed = false;
    PlayPageAnimationClip(_createAni).Forget(GetCancellationTokenOnDestroy());
    OnPageCreate(args);
}

void PageBase::MarkClosed() {
    _isClosed = true;
    OnPageClose();
}

void PageBase::Pause() {
    if (_isClosed || _isClosing) return;
    GetNode().SetActive(false);
    OnPopupPause();
}

void PageBase::Resume() {
    GetNode().SetActive(true);
    OnPopupResume();
}

} // namespace OFramework::Page
