// The facade's page family.
#include "framework/core/Ossel.h"
#include "framework/pages/PageManager.h"
#include "platform/ui/Canvas.h"

namespace OFramework {

using Page::PageManager;

// May be null when there is no manager; the calls below use Require instead.
PageManager* Ossel::PageMgr() { return PageManager::Instance(); }
Engine::Camera* Ossel::UICamera() { return PageManager::Require().UICamera(); }

// Returns the manager's task, which yields the page. The arguments were taken by value, so they
// are moved on without another copy.
Engine::Task<Page::PageBase*> Ossel::OpenPageTask(const std::string& pagePath, Engine::Node* pageParent, Arguments values,
                                                  Page::PageFilter filter) {
    return PageManager::Require().OpenPage(pagePath, pageParent, std::move(values), filter);
}

// For callers that need neither the page nor the moment it opens: no task comes back, and no
// filter can be given.
void Ossel::OpenPageForget(const std::string& pagePath, Engine::Node* pageParent, Arguments values) {
    PageManager::Require().OpeChildPageAsyncForget(pagePath, pageParent, std::move(values));
}

// Gives the page directly instead of through a task. This overload starts from a path, the next
// one from a template the caller already holds.
Page::PageBase* Ossel::OpenPageNow(const std::string& pagePath, Engine::Node* pageParent, Arguments values,
                                   Page::PageFilter filter) {
    return PageManager::Require().OpenPageSyncByPath(pagePath, pageParent, std::move(values), filter);
}

Page::PageBase* Ossel::OpenPageNow(const std::shared_ptr<const Engine::LayoutAsset>& pageTemplate, Engine::Node* pageParent,
                                   Arguments values, Page::PageFilter filter) {
    return PageManager::Require().OpenPageSyncByTemplate(pageTemplate, pageParent, std::move(values), filter);
}

Page::PageBase* Ossel::FindPage(const std::string& name) { return PageManager::Require().FindPage(name); }
Engine::Canvas* Ossel::GetCanvas(Page::E_PageLayer layer) { return PageManager::Require().GetCanvas(layer); }

} // namespace OFramework
