#pragma once
// Pages for the page system's tests: a page that records its callbacks, the templates that open
// it with different flags, and a fixture with the page, audio and resource managers running.
#include <string>
#include <vector>

#include "framework/core/Ossel.h"
#include "framework/pages/PageBase.h"
#include "framework/pages/PageManager.h"
#include "platform/scene/Node.h"
#include "tests/framework/res/FrameworkFixture.h"

namespace PageTests {

// "Popup/A#1 create": the page's name, its instance number and the callback, in call order.
std::vector<std::string>& Events();

class RecordingPage : public OFramework::Page::PageBase {
public:
    int id = 0;
    OFramework::Arguments lastArgs;

protected:
    void OnPageAwake() override;
    void OnPageStart() override { Record("start"); }
    void OnPageDestroy() override { Record("destroy"); }
    void OnPageCreate(const OFramework::Arguments& args) override {
        lastArgs = args;
        Record("create");
    }
    void OnPageClose() override { Record("close"); }
    void OnPopupResume() override { Record("resume"); }
    void OnPopupPause() override { Record("pause"); }

private:
    void Record(const std::string& what) { Events().push_back(GetNode().Name() + "#" + std::to_string(id) + " " + what); }
};

class OtherPage : public OFramework::Page::PageBase {};

// A template whose root carries the component `type` with `members`, and `children`.
std::string PageLayout(const std::string& name, const std::string& members, const std::string& type = "Tests.RecordingPage",
                       const std::string& children = "");

class PageFixture : public StarTest::FrameworkFixture {
public:
    PageFixture();
    // Writes the templates, then starts the managers.
    void StartPages();

    // Opens a page and runs frames until the open is done and the page has started.
    template <class... V>
    RecordingPage* Open(const std::string& path, V&&... values) {
        auto open = OFramework::Ossel::OpenPageAsync<RecordingPage>(path, std::forward<V>(values)...);
        if (!Finish(open)) return nullptr;
        runtime.RunFrames(1);
        return open.Result();
    }
    OFramework::Page::PageManager& Pages() { return *OFramework::Ossel::PageMgr(); }
    // The events since the last call.
    std::vector<std::string> TakeEvents();
};

} // namespace PageTests
