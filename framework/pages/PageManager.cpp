/*
 * Opens, tracks and closes pages. An open first tries TakeCached and otherwise builds from a
 * template through FromTemplate and Instantiate; a page obtained either way goes to Present, which
 * registers it under its name, stacks it if it is a stacking popup and hands it the values.
 * ClosePage undoes that, then parks the page under the Hidden canvas or destroys it. Initialize
 * has to run first, since it makes the root, the canvases and the camera and subscribes to scene
 * changes. The page lists hold weak references, because page callbacks may close or destroy other
 * pages.
 */
#include "framework/pages/PageManager.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/ODebug.h"
#include "framework/pages/PageUtility.h"
#include "framework/res/ResManagerBase.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneQuery.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace OFramework::Page {

OSSEL_REGISTER_TYPE(PageManager, "OFramework.Page.PageManager");

namespace {

// The error of an open whose template does not load: it is missing, or what the file is instead.
std::runtime_error NoTemplate(const std::string& pagePath, bool keyed) {
    // The reason "not found" is reworded to end the sentence; another reason is appended as it
    // stands.
    std::string why = Engine::AssetDatabase::Current().WhyNoLayout(pagePath, keyed, false);
    return std::runtime_error("Page template " + pagePath + (why == "not found" ? " is not found" : " " + why));
}

using PageList = std::vector<Engine::WeakRef<PageBase>>;

// Both flags are needed: `_isStackPopup` is true by default, also on pages that are no popups.
bool IsStackPopup(const PageBase& page) { return page.isPopup() && page.isStackPopup(); }

void AddOnce(PageList& list, PageBase* page) {
    if (std::find(list.begin(), list.end(), page) == list.end()) list.emplace_back(page);
}

// A page destroyed without ClosePage leaves a dead reference in its lists until this drops it.
void PruneList(PageList& list) {
    std::erase_if(list, [](const auto& page) { return !page; });
}

// Skips dead references but leaves them in the list, so the const state queries can use it. The
// order is kept.
std::vector<PageBase*> Alive(const PageList& list) {
    std::vector<PageBase*> pages;
    for (auto& page : list)
        if (page) pages.push_back(page.Get());
    return pages;
}

// The page components on a node and beneath it, parents first, as weak references: their
// callbacks may destroy one another.
std::vector<Engine::WeakRef<PageBase>> PagesBeneath(Engine::Node& node) {
    std::vector<Engine::WeakRef<PageBase>> pages;
    for (PageBase* page : node.GetComponentsInChildren<PageBase>(true)) pages.emplace_back(page);
    return pages;
}

// An active object of that name with a canvas, in the loaded scenes.
Engine::Canvas* FindSceneCanvas(const std::string& name) {
    Engine::Canvas* found = nullptr;
    for (auto& scene : Engine::SceneGraph::Current().Scenes())
        for (Engine::Node* root : scene->GetRootNodes())
            root->Visit([&](Engine::Node& node) {
                // A node with the right name but no canvas leaves `found` null, so the search goes
                // on past it.
                if (!found && node.ActiveInHierarchy() && node.Name() == name) found = node.GetComponent<Engine::Canvas>();
            });
    return found;
}

} // namespace

Engine::Task<void> WithoutResult(Engine::Task<PageBase*> open) { co_await open; }

// The order matters: GetCanvas reads the settings and parents each canvas to the root, so both are
// set before the layers are made.
void PageManager::Initialize() {
    _settings = SettingsBase::GetSettings<PageSettings>();
    auto* root = Engine::Node::Create("UIRoot");
    root->SetSizeDelta({0, 0}); // the canvases place themselves on the screen from its origin
    Engine::SceneManager::DontDestroyOnLoad(root);
    _uiRoot = root;
    for (int layer = 0; layer < kPageLayerCount; ++layer) GetCanvas(static_cast<E_PageLayer>(layer));
    // Canvases found in the scenes need no settings, so the loop above can finish without them;
    // the camera setup below cannot.
    if (!_settings) throw std::runtime_error("Not Init");

    auto* camera = Engine::Node::Create("UICamera", root)->AddComponent<Engine::Camera>();
    camera->clearFlags = _settings->cameraClearFlags;
    camera->depth = static_cast<float>(_settings->cameraDepth);
    camera->orthographic = _settings->orthographic;
    if (_settings->isUICameraTargetLayerMask) camera->cullingMask = _settings->cameraCullingMask;
    _uiCamera = camera;
    // These canvases were made before the camera existed. A canvas made later gets it in
    // GetCanvas.
    for (auto& [layer, canvas] : _canvas)
        if (canvas) canvas->worldCamera = camera;

    // The handlers capture `this`, so both subscriptions are tied to `_lifetime` and end with the
    // manager.
    Engine::SceneManager::SceneLoaded().Subscribe([this](const Engine::SceneLoadedEvent&) { OnSceneLoaded(); }).AddTo(_lifetime);
    Engine::SceneManager::SceneUnloaded()
        .Subscribe([this](const Engine::SceneUnloadedEvent&) { OnSceneUnloaded(); })
        .AddTo(_lifetime);
    // The scenes loaded before the page system started count as just loaded.
    OnSceneLoaded();
}

// ---- Canvases ------------------------------------------------------------------------------

Engine::Canvas* PageManager::GetCanvas(E_PageLayer layer) {
    // A destroyed canvas leaves a dead reference here, which falls through so that a replacement
    // is found or made.
    if (auto it = _canvas.find(layer); it != _canvas.end() && it->second) return it->second.Get();
    Engine::Canvas* canvas = FindSceneCanvas(PageUtility::GetCanvasName(layer));
    if (!canvas) canvas = PageUtility::CreateCanvas(layer, _settings.get());
    Engine::Node& node = canvas->GetNode();
    if (_uiRoot) node.SetParent(_uiRoot.Get());
    // Instantiate and ClosePage rely on this canvas being inactive: whatever sits under it neither
    // wakes nor shows.
    if (layer == E_PageLayer::Hidden) node.SetActive(false);
    if (_settings && _settings->isUICameraTargetLayerMask) node.SetLayer(_settings->uiLayer);
    if (_uiCamera) canvas->worldCamera = _uiCamera.Get();
    _canvas[layer] = canvas;
    return canvas;
}

Engine::Node& PageManager::LayerNode(E_PageLayer layer) { return GetCanvas(layer)->GetNode(); }

// ---- Opening -------------------------------------------------------------------------------

Engine::Task<PageBase*> PageManager::OpenPage(std::string pagePath, Engine::Node* pageParent, Arguments values,
                                              PageFilter filter) {
    std::string name = GetPageName(pagePath);
    // The parent may be destroyed while the template loads, and a raw pointer could not tell.
    Engine::WeakRef<Engine::Node> parent(pageParent);
    if (PageBase* cached = TakeCached(name, pageParent, filter)) co_return Present(name, cached, pageParent, values);
    auto load = Res::ResManagerBase::Require().LoadAsync<Engine::LayoutAsset>(pagePath);
    std::shared_ptr<Engine::LayoutAsset> layout = co_await load;
    // After the await `pageParent` tells just whether a parent was asked for and must not be
    // dereferenced. An open without a parent passes this check.
    if (pageParent && !parent) {
        ODebug::LogWarning("Page {0} is not opened: its parent went while the template loaded", name);
        co_return nullptr;
    }
    if (!layout || layout->IsScene()) throw NoTemplate(pagePath, true);
    co_return FromTemplate(name, pagePath, layout.get(), parent.Get(), values, filter);
}

PageBase* PageManager::OpenPageSyncByPath(const std::string& pagePath, Engine::Node* pageParent, Arguments values,
                                          PageFilter filter) {
    std::string name = GetPageName(pagePath);
    if (PageBase* cached = TakeCached(name, pageParent, filter)) return Present(name, cached, pageParent, values);
    auto layout = Res::ResManagerBase::Require().LoadSync<Engine::LayoutAsset>(pagePath);
    if (!layout || layout->IsScene()) throw NoTemplate(pagePath, false);
    return FromTemplate(name, pagePath, layout.get(), pageParent, values, filter);
}

PageBase* PageManager::OpenPageSyncByTemplate(const LayoutPtr& pageTemplate, Engine::Node* pageParent, Arguments values,
                                              PageFilter filter) {
    // The template's name is the key for the cache and the singletons, so this open shares pages
    // with an open by path only when that name equals the path.
    std::string name = pageTemplate ? pageTemplate->Name() : std::string();
    if (PageBase* cached = TakeCached(name, pageParent, filter)) return Present(name, cached, pageParent, values);
    return FromTemplate(name, pageTemplate ? pageTemplate->Path() : "(none)", pageTemplate.get(), pageParent, values,
                        filter);
}

// A template that loaded nothing fails the open; one without a fitting page yields null.
PageBase* PageManager::FromTemplate(const std::string& name, const std::string& pagePath,
                                    const Engine::LayoutAsset* layout, Engine::Node* pageParent, const Arguments& values,
                                    PageFilter filter) {
    // The opens by path have checked this already, so here it serves the open from a template at
    // hand, including a null one.
    if (!layout || layout->IsScene()) throw std::runtime_error("Page template " + pagePath + " is not found");
    PageBase* page = Instantiate(name, *layout, pageParent, filter);
    return page ? Present(name, page, pageParent, values) : nullptr;
}

void PageManager::OpenPageAsyncForget(std::string pagePath, Arguments values) {
    // The base filter accepts a page of whatever type, and the open is bound to the manager's
    // lifetime.
    OpenPage(std::move(pagePath), nullptr, std::move(values), &IsPageOf<PageBase>).Forget(_lifetime);
}

void PageManager::OpeChildPageAsyncForget(std::string pagePath, Engine::Node* pageParent, Arguments values) {
    OpenPage(std::move(pagePath), pageParent, std::move(values), &IsPageOf<PageBase>).Forget(_lifetime);
}

Engine::Task<void> PageManager::PreloadUI(std::vector<std::string> pagePaths) {
    for (auto& path : pagePaths) {
        auto load = Res::ResManagerBase::Require().LoadAsync(path);
        co_await load;
    }
}

// Runs before the new page is registered, so ClosePages cannot close that page too. Pages opened
// under a parent are not in `_pages`; they neither close others here nor get closed by name.
void PageManager::CloseSingletons(const std::string& name, const PageBase& page, bool hasParent) {
    if (!hasParent && page.isSingleton()) ClosePages(name, false);
}

// The first cached page of that name, when it is of the type asked for, placed for reuse.
PageBase* PageManager::TakeCached(const std::string& name, Engine::Node* pageParent, PageFilter filter) {
    auto it = _cache.find(name);
    if (it == _cache.end()) return nullptr;
    PruneList(it->second);
    PageBase* page = it->second.empty() ? nullptr : it->second.front().Get();
    // Only the front page is tried. On a type mismatch it stays cached and the null sends the
    // caller on to the template.
    if (!page || !filter(page)) return nullptr;
    // Taken out before the singletons close, because ClosePage may append the page it closes to
    // this same list.
    it->second.erase(it->second.begin());
    CloseSingletons(name, *page, pageParent != nullptr);
    page->GetNode().SetParent(pageParent ? pageParent : &LayerNode(page->UILayer()));
    return page;
}

// The template is built under the inactive Hidden canvas, so nothing in it wakes before the page
// is known to be the one asked for and the singletons of its name are closed.
PageBase* PageManager::Instantiate(const std::string& name, const Engine::LayoutAsset& layout, Engine::Node* pageParent,
                                   PageFilter filter) {
    Engine::Node* node = layout.Instantiate(&LayerNode(E_PageLayer::Hidden));
    if (!node) return nullptr;
    // The page component has to be on the template's root node; one on a child is not looked for.
    // A template without one yields null with no log line.
    PageBase* page = node->GetComponent<PageBase>();
    if (!page || !filter(page)) {
        if (page) ODebug::LogError("Page {0} holds a {1}, not the page type it was opened as", name, page->PageClassName());
        Engine::Object::Destroy(node);
        return nullptr;
    }
    CloseSingletons(name, *page, pageParent != nullptr);
    // ClosePage reads the node's name back as the key into `_pages` and `_cache`, so the node must
    // keep this name while the page is in use.
    node->SetName(name);
    if (_settings && _settings->isUICameraTargetLayerMask) node->SetLayerRecursively(_settings->uiLayer);
    // OnPageAwake may destroy the page. The reference then gives null, and FromTemplate returns
    // null without presenting it.
    Engine::WeakRef<PageBase> made(page);
    node->SetParent(pageParent ? pageParent : &LayerNode(page->UILayer())); // OnPageAwake runs here
    return made.Get();
}

PageBase* PageManager::Present(const std::string& name, PageBase* page, Engine::Node* pageParent, const Arguments& values) {
    Engine::WeakRef<PageBase> presented(page);
    if (!pageParent) {
        // Registered and stacked before OnCreate, so a page that closes itself while being created
        // is found in both lists and removed.
        AddOnce(_pages[name], page);
        if (IsStackPopup(*page)) {
            // Dead entries go first, so that the one below the new top is a live page. With A on
            // the stack, opening B gives [A, B], and index 2 - 2 = 0 pauses A.
            PruneList(_popupStack);
            _popupStack.emplace_back(page);
            if (_popupStack.size() > 1) _popupStack[_popupStack.size() - 2]->Pause();
        }
    }
    page->OnCreate(values);
    // Null when the page was destroyed during its own creation.
    return presented.Get();
}

// ---- Closing -------------------------------------------------------------------------------

void PageManager::ClosePage(PageBase* page) {
    if (!page || page->IsClosed()) return;
    Engine::WeakRef<PageBase> closing(page);
    // Copied, since the callbacks below may destroy the node while the name is still needed for
    // the cache and the release.
    const std::string name = page->GetNode().Name();
    if (auto it = _pages.find(name); it != _pages.end()) {
        std::erase(it->second, closing);
        PruneList(it->second);
        if (it->second.empty()) _pages.erase(it);
    }
    if (IsStackPopup(*page)) {
        // A popup opened under a parent or adopted from a scene was not stacked, so it may be
        // absent here.
        if (auto it = std::find(_popupStack.begin(), _popupStack.end(), closing); it != _popupStack.end()) {
            // Worked out before the erase invalidates the iterator. In [A, B, C], closing C
            // resumes B, while closing B resumes nothing, as C stays on top.
            const bool wasTop = it + 1 == _popupStack.end();
            _popupStack.erase(it);
            PruneList(_popupStack);
            if (wasTop && !_popupStack.empty()) _popupStack.back()->Resume();
        }
    }
    // Pages nested beneath close with this one. Those already closed are skipped, so they are not
    // marked twice.
    for (auto& beneath : PagesBeneath(page->GetNode()))
        if (beneath && (beneath == closing || !beneath->IsClosed())) beneath->MarkClosed();
    // A callback may have destroyed the page, which leaves nothing to cache or destroy.
    if (!closing) return;
    if (page->isCached()) {
        // Hidden under the inactive canvas; the object itself is active, also when it was a
        // popup paused beneath another, so that it shows when it is reopened.
        _cache[name].emplace_back(page);
        page->GetNode().SetParent(&LayerNode(E_PageLayer::Hidden));
        page->GetNode().SetActive(true);
        return;
    }
    // Reached only by pages that are not cached, so `_isAutoRelease` has no effect on a cached
    // one. For a page opened by path the name is that path.
    if (page->IsAutoRelease())
        if (auto* resources = Res::ResManagerBase::Instance()) resources->Release(name);
    Engine::Object::Destroy(&page->GetNode());
}

void PageManager::ClosePages(const std::string& name, bool onSceneUnload) {
    auto it = _pages.find(name);
    if (it == _pages.end()) return;
    // ClosePage may also remove the whole map entry, after which `it` is invalid. Going backwards
    // through [P1, P2], P2 closes first, and P1 closes after it. Pages destroyed on the way are
    // skipped.
    const PageList open = it->second; // closing changes the list
    for (auto page = open.rbegin(); page != open.rend(); ++page)
        if (*page && (!onSceneUnload || (*page)->isCloseOnSceneUnload())) ClosePage(page->Get());
}

// Finds pages opened without a parent, and adopted scene pages under their node's name.
PageBase* PageManager::FindPage(const std::string& pagePath) const {
    auto it = _pages.find(GetPageName(pagePath));
    if (it == _pages.end()) return nullptr;
    for (auto& page : it->second)
        if (page) return page.Get();
    return nullptr;
}

// ---- Scenes --------------------------------------------------------------------------------

void PageManager::OnSceneUnloaded() {
    if (!_settings || !_settings->isClearUIOnSceneUnload) return;
    // The names are collected first, because ClosePages can erase entries of `_pages` and would
    // break a loop over the map.
    std::vector<std::string> names;
    for (auto& [name, pages] : _pages) names.push_back(name);
    for (auto& name : names) ClosePages(name, true);
}

void PageManager::OnSceneLoaded() {
    EnsureEventSystem();
    AdoptScenePages().Forget(_lifetime);
}

void PageManager::EnsureEventSystem() {
    if (_uiEventSystem || !_uiRoot) return;
    // An event system found in a scene is reused, and moving it under UIRoot lets it outlive that
    // scene.
    if (auto* existing = Engine::FindObjectOfType<Engine::EventSystem>()) {
        existing->GetNode().SetParent(_uiRoot.Get());
        _uiEventSystem = existing;
        return;
    }
    _uiEventSystem = Engine::Node::Create("EventSystem", _uiRoot.Get())->AddComponent<Engine::EventSystem>();
}

// A page whose parent is a canvas at the top of its scene moves under the page system's canvas
// of its layer, keeping its local placement; it and the pages beneath it are created.
Engine::Task<void> PageManager::AdoptScenePages() {
    // The search waits for the next frame, so it sees the scene as it stands then, not as it was
    // during the load event.
    co_await Engine::NextFrame(Engine::PlayerLoopTiming::Initialization);
    // Creating one page may destroy another, so each candidate is checked again when its turn
    // comes.
    std::vector<Engine::WeakRef<PageBase>> found;
    for (PageBase* page : Engine::FindObjectsOfType<PageBase>()) found.emplace_back(page);
    for (auto& candidate : found) {
        PageBase* page = candidate.Get();
        Engine::Node* parent = page ? page->GetNode().Parent() : nullptr;
        // With a canvas at the top of the scene, Canvas/Shop is adopted but Canvas/Panel/Shop is
        // not. Pages already under UIRoot fail the test as well, since their canvas has a parent,
        // so a later scene load does not create them again.
        if (!parent || parent->Parent() || !parent->GetComponent<Engine::Canvas>()) continue;
        page->GetNode().SetParent(&LayerNode(page->UILayer()));
        AddOnce(_pages[page->GetNode().Name()], page);
        // Scene pages have no opener, so they get empty Arguments.
        for (auto& beneath : PagesBeneath(page->GetNode()))
            if (beneath) beneath->OnCreate({});
    }
}

// ---- State ---------------------------------------------------------------------------------

std::vector<PageBase*> PageManager::PopupStack() const { return Alive(_popupStack); }

std::vector<PageBase*> PageManager::OpenPages(const std::string& name) const {
    auto it = _pages.find(name);
    return it == _pages.end() ? std::vector<PageBase*>{} : Alive(it->second);
}

// Counts live pages, so the result may be lower than the length of the stored list.
int PageManager::CachedCount(const std::string& name) const {
    auto it = _cache.find(name);
    return it == _cache.end() ? 0 : static_cast<int>(Alive(it->second).size());
}

} // namespace OFramework::Page
