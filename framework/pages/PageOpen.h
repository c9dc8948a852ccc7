#pragma once
// The typed side of opening pages, shared by the page manager and the facade: a filter that asks
// whether a page is a T, and the task that hands the opened page on as a T. Light on purpose:
// the facade's header includes it.
#include <type_traits>

#include "platform/runtime/Task.h"

namespace OFramework::Page {

class PageBase;

using PageFilter = bool (*)(PageBase* page);

// The page as a T, or null when it is not one.
template <class T>
T* PageAs(PageBase* page) {
    if constexpr (std::is_same_v<T, PageBase>) return page;
    else return dynamic_cast<T*>(page);
}

template <class T>
bool IsPageOf(PageBase* page) {
    return PageAs<T>(page) != nullptr;
}

template <class T>
Engine::Task<T*> AsPage(Engine::Task<PageBase*> open) {
    PageBase* page = co_await open;
    co_return PageAs<T>(page);
}

// The open, without its page.
Engine::Task<void> WithoutResult(Engine::Task<PageBase*> open);

} // namespace OFramework::Page
