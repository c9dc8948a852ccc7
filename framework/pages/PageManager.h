#pragma once
// The page system. It owns "UIRoot" (kept across scene changes) with one canvas per layer
// ("Canvas_Default" ... "Canvas_Hidden", drawing order orderSpace × layer; the Hidden canvas is
// inactive and holds cached pages), "UICamera" and the input event system. It opens pages by
// path, keeps the open ones by name (the path), stacks popups (pausing the one beneath a new
// popup, resuming it when the top one closes), caches closed pages marked for it, closes pages
// when a scene unloads and adopts the pages placed in a loaded scene.
//
// Opening `name` (values become the page's Arguments):
//   1. a cached page of that name (when it is a T) is reused; else the template loads through
//      the resource manager (a template that loads nothing fails the open; one without a page,
//      or with a page of another type, yields null);
//   2. without a parent, a singleton page first closes every open page of its name;
//   3. the page goes under the parent or its layer's canvas, is registered and stacked (without
//      a parent), and gets OnPageCreate.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Arguments.h"
#include "framework/core/ManagerBase.h"
#include "framework/core/TypeRegistry.h"
#include "framework/pages/E_PageLayer.h"
#include "framework/pages/PageBase.h"
#include "framework/pages/PageOpen.h"
#include "framework/pages/PageSettings.h"
#include "platform/runtime/Cancellation.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"

namespace Engine {
class Camera;
class Canvas;
class EventSystem;
class LayoutAsset;
class Node;
} // namespace Engine

namespace OFramework::Page {

class PageManager : public ManagerBase<PageManager> {
public:
    using LayoutPtr = std::shared_ptr<const Engine::LayoutAsset>;

    void Initialize() override;

    static std::string GetPageName(const std::string& pagePath) { return pagePath; }

    // ---- Opening ---------------------------------------------------------------------------
    template <class T = PageBase>
    Engine::Task<T*> OpenChildPageAsync(std::string pagePath, Engine::Node* pageParent, Arguments values = {}) {
        return AsPage<T>(OpenPage(std::move(pagePath), pageParent, std::move(values), &IsPageOf<T>));
    }
    template <class T = PageBase>
    Engine::Task<T*> OpenPageAsync(std::string pagePath, Arguments values = {}) {
        return OpenChildPageAsync<T>(std::move(pagePath), nullptr, std::move(values));
    }
    void OpenPageAsyncForget(std::string pagePath, Arguments values = {});
    void OpeChildPageAsyncForget(std::string pagePath, Engine::Node* pageParent, Arguments values = {});
    template <class T = PageBase>
    T* OpenChildPageSync(const std::string& pagePath, Engine::Node* pageParent, Arguments values = {}) {
        return PageAs<T>(OpenPageSyncByPath(pagePath, pageParent, std::move(values), &IsPageOf<T>));
    }
    template <class T = PageBase>
    T* OpenPageSync(const std::string& pagePath, Arguments values = {}) {
        return OpenChildPageSync<T>(pagePath, nullptr, std::move(values));
    }
    // From a template at hand; the page's name is the template's name.
    template <class T = PageBase>
    T* OpenChildPageSync(const LayoutPtr& pageTemplate, Engine::Node* pageParent, Arguments values = {}) {
        return PageAs<T>(OpenPageSyncByTemplate(pageTemplate, pageParent, std::move(values), &IsPageOf<T>));
    }
    template <class T = PageBase>
    T* OpenPageSync(const LayoutPtr& pageTemplate, Arguments values = {}) {
        return OpenChildPageSync<T>(pageTemplate, nullptr, std::move(values));
    }

    // The untyped cores of the opens above.
    Engine::Task<PageBase*> OpenPage(std::string pagePath, Engine::Node* pageParent, Arguments values, PageFilter filter);
    PageBase* OpenPageSyncByPath(const std::string& pagePath, Engine::Node* pageParent, Arguments values,
                                 PageFilter filter);
    PageBase* OpenPageSyncByTemplate(const LayoutPtr& pageTemplate, Engine::Node* pageParent, Arguments values,
                                     PageFilter filter);

    // Loads each template in turn without making a page.
    Engine::Task<void> PreloadUI(std::vector<std::string> pagePaths);

    // ---- Closing and finding ---------------------------------------------------------------
    // Closes the page: it is cached (hidden for reuse) or destroyed. Closing a closed page does
    // nothing.
    void ClosePage(PageBase* page);
    // Closes the open pages of that name, newest first; on a scene unload only those that ask.
    void ClosePages(const std::string& name, bool onSceneUnload);
    // The oldest open page of that name, or null.
    PageBase* FindPage(const std::string& pagePath) const;

    // ---- The UI objects --------------------------------------------------------------------
    // The layer's canvas; made when missing (fails with "Not Init" without PageSettings).
    Engine::Canvas* GetCanvas(E_PageLayer layer);
    Engine::Camera* UICamera() const { return _uiCamera.Get(); }
    Engine::Node* UIRoot() const { return _uiRoot.Get(); }
    Engine::EventSystem* UIEventSystem() const { return _uiEventSystem.Get(); }
    const std::shared_ptr<PageSettings>& Settings() const { return _settings; }

    // State, for tests and tools: the popup stack bottom first, the open pages of a name oldest
    // first, and the number of cached pages of a name.
    std::vector<PageBase*> PopupStack() const;
    std::vector<PageBase*> OpenPages(const std::string& name) const;
    int CachedCount(const std::string& name) const;
    // Ends with the manager; what the page system starts on its own is bound to it.
    Engine::CancellationToken LifetimeToken() const { return _lifetime.Token(); }

private:
    friend class OFramework::TypeRegistry;
    PageManager() = default;

    PageBase* TakeCached(const std::string& name, Engine::Node* pageParent, PageFilter filter);
    PageBase* Instantiate(const std::string& name, const Engine::LayoutAsset& layout, Engine::Node* pageParent,
                          PageFilter filter);
    PageBase* FromTemplate(const std::string& name, const std::string& pagePath, const Engine::LayoutAsset* layout,
                           Engine::Node* pageParent, const Arguments& values, PageFilter filter);
    // Registers and stacks a page opened without a parent, then creates it.
    PageBase* Present(const std::string& name, PageBase* page, Engine::Node* pageParent, const Arguments& values);
    void CloseSingletons(const std::string& name, const PageBase& page, bool hasParent);
    Engine::Node& LayerNode(E_PageLayer layer);
    void EnsureEventSystem();
    void OnSceneLoaded();
    void OnSceneUnloaded();
    Engine::Task<void> AdoptScenePages();

    using PageList = std::vector<Engine::WeakRef<PageBase>>;
    PageList _popupStack;
    std::map<E_PageLayer, Engine::WeakRef<Engine::Canvas>> _canvas;
    std::map<std::string, PageList> _cache;
    std::map<std::string, PageList> _pages;
    Engine::WeakRef<Engine::Node> _uiRoot;
    std::shared_ptr<PageSettings> _settings;
    Engine::WeakRef<Engine::EventSystem> _uiEventSystem;
    Engine::WeakRef<Engine::Camera> _uiCamera;
    Engine::Lifetime _lifetime;
};

} // namespace OFramework::Page
