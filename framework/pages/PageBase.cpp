/*
 * Carries a page through its life: settings read from the layout, creation, pause and resume, and
 * closing with or without a clip. The flags _isClosed and _isClosing steer it; OnCreate clears
 * both and MarkClosed sets the first. Waiting coroutines poll these flags through a weak
 * reference, since the page may be destroyed while they are suspended. The actual closing is left
 * to PageManager.
 */
#include "framework/pages/PageBase.h"

#include <nlohmann/json.hpp>

#include "framework/core/ODebug.h"
#include "framework/pages/PageManager.h"
#include "platform/anim/AnimAssets.h"
#include "platform/anim/Animation.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"

namespace OFramework::Page {
namespace {

// A plain page, for templates whose page needs no code of its own.
const bool registered = Engine::ComponentRegistry::Register<PageBase>("OFramework.Page.PageBase");

// A missing or empty path gives null, which PlayPageAnimationClip treats as nothing to play.
std::shared_ptr<const Engine::AnimationClip> ReadClip(const Engine::LayoutProperties& in, const char* name) {
    auto path = in.Text(name);
    if (!path || path->empty()) return nullptr;
    return Engine::FindLayoutClip(*path);
}

} // namespace

std::string PageLayerName(E_PageLayer layer) {
    static const char* const names[] = {"Default", "Window", "Popup", "Top", "Hidden"};
    int index = static_cast<int>(layer);
    // The table must follow the order of E_PageLayer and have kPageLayerCount entries. A value
    // outside it is shown as its number, so 7 gives "7".
    return index >= 0 && index < kPageLayerCount ? names[index] : std::to_string(index);
}

void PageBase::Deserialize(const Engine::Json& properties) {
    Engine::LayoutProperties in(properties, *this);
    in.Read("_isPopup", _isPopup);
    in.Read("_isStackPopup", _isStackPopup);
    in.Read("_isSingleton", _isSingleton);
    in.Read("_isCloseOnSceneUnload", _isCloseOnSceneUnload);
    in.Read("_isCached", _isCached);
    in.Read("_isAutoRelease", _isAutoRelease);
    in.Read("_useAnimation", _useAnimation);
    in.ReadEnum("_uiLayer", _uiLayer, {"Default", "Window", "Popup", "Top", "Hidden"});
    if (auto path = in.Text("_pageAnimation")) _pageAnimation = LayoutComponent<Engine::Animation>(*path);
    _createAni = ReadClip(in, "_createAni");
    _closeAni = ReadClip(in, "_closeAni");
}

std::string PageBase::Describe() const {
    std::string text = PageClassName();
    // Closed is tested first because both flags can be set while CloseAsync finishes.
    if (_isClosed) text += " closed";
    else if (_isClosing) text += " closing";
    return text;
}

std::string PageBase::PageClassName() const {
    std::string name = TypeName();
    auto dot = name.rfind('.');
    // Keeps what follows the last dot: "OFramework.Page.PageBase" becomes "PageBase".
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

Engine::Animation* PageBase::PageAnimation() {
    // _useAnimation only decides whether a missing player is added. One named by the layout is
    // returned either way, and without both the result is null.
    if (!_pageAnimation && _useAnimation) _pageAnimation = GetNode().GetOrAddComponent<Engine::Animation>();
    return _pageAnimation.Get();
}

void PageBase::Close() {
    if (!_isClosed) PageManager::Require().ClosePage(this);
}

Engine::Task<void> PageBase::CloseAsync() {
    // A second call during the closing clip ends at once, without waiting for the first. Use
    // WaitForClose to wait for the page.
    if (_isClosed || _isClosing) co_return;
    _isClosing = true;
    Engine::WeakRef<PageBase> page(this);
    auto play = PlayPageAnimationClip(_closeAni);
    co_await play;
    if (!page) co_return; // destroyed while the clip played (its parent went, say)
    // Close may have been called while the clip played, so the flag is tested again to avoid
    // closing twice.
    if (!_isClosed) PageManager::Require().ClosePage(this);
    _isClosing = false;
}

void PageBase::CloseAsyncForget() { CloseAsync().Forget(GetCancellationTokenOnDestroy()); }

Engine::Task<void> PageBase::WaitForClose() {
    // A destroyed page was closed first.
    Engine::WeakRef<PageBase> page(this);
    // The predicate points at the weak reference in this coroutine's frame, not at the page, so it
    // can still be asked after the page is gone. The reference must be tested before the flag is
    // read through it.
    const auto* watched = &page;
    auto closed = [watched] { return !*watched || (*watched)->_isClosed; };
    co_await Engine::WaitUntil(closed);
}

Engine::Task<void> PageBase::Delay(float seconds) {
    Engine::WeakRef<PageBase> page(this);
    const auto* watched = &page;
    auto& loop = Engine::Runtime::Current().Loop();
    const auto* clock = &loop;
    // A fixed end on the loop's clock: at time 12.0 a delay of 1.5 ends at the first check at or
    // after 13.5.
    const double end = loop.Time() + seconds;
    auto over = [watched, clock, end] { return !*watched || (*watched)->_isClosed || clock->Time() >= end; };
    co_await Engine::WaitUntil(over);
    // Throws so that the caller's next steps do not run on a closed page, even if the time was up
    // as well.
    if (!page || page->_isClosed) throw PageCloseException();
}

Engine::Task<void> PageBase::PlayPageAnimationClip(std::shared_ptr<const Engine::AnimationClip> clip) {
    Engine::WeakRef<Engine::Animation> player(PageAnimation());
    if (!player || !clip) co_return;
    try {
        player->AddClip(clip, clip->name);
        player->SetClip(clip);
        // Thrown into the handler just below, so a clip that does not start is logged like any
        // other failure. The task then ends normally and CloseAsync still closes the page.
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
    // Both flags are cleared before the clip starts, because its wait ends as soon as it sees
    // _isClosed. The clip is not awaited, so OnPageCreate runs while it may still be playing.
    _isClosing = false;
    _isClosed = false;
    PlayPageAnimationClip(_createAni).Forget(GetCancellationTokenOnDestroy());
    OnPageCreate(args);
}

void PageBase::MarkClosed() {
    // Set before the hook, so a Close or CloseAsync made from OnPageClose does nothing.
    _isClosed = true;
    OnPageClose();
}

void PageBase::Pause() {
    // A closing page is left active so that its closing clip is not hidden.
    if (_isClosed || _isClosing) return;
    GetNode().SetActive(false);
    OnPopupPause();
}

void PageBase::Resume() {
    GetNode().SetActive(true);
    OnPopupResume();
}

} // namespace OFramework::Page
