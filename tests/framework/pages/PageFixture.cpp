/*
 * Builds page templates as JSON text, keeps one event log and one instance counter for the whole
 * process, and starts the managers. The constructor resets log and counter; StartPages then writes
 * the files and calls Start last. Recording pages take a number on awake and append to the log,
 * which a test drains with TakeEvents.
 */
#include "tests/framework/pages/PageFixture.h"

#include "platform/scene/ComponentRegistry.h"

namespace PageTests {
namespace {
// Runs during static initialisation, so templates can name both types by the time a test starts.
const bool registered = Engine::ComponentRegistry::Register<RecordingPage>("Tests.RecordingPage") &&
                        Engine::ComponentRegistry::Register<OtherPage>("Tests.OtherPage");
int instances = 0;
} // namespace

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

void RecordingPage::OnPageAwake() {
    // Pre-increment makes the first page of a fixture number 1; a page reopened without a new
    // awake keeps its number.
    id = ++instances;
    Record("awake");
}

std::string PageLayout(const std::string& name, const std::string& members, const std::string& type,
                       const std::string& children) {
    // An empty type gives an empty components array, a node without a page; members are joined
    // with a comma only when there are some.
    std::string component = type.empty() ? "" : R"({"type": ")" + type + "\"" + (members.empty() ? "" : ", " + members) + "}";
    return R"({"kind": "layout", "root": {"name": ")" + name + R"(", "rect": {"size": [400, 300]}, "components": [)" +
           component + R"(], "children": [)" + children + "]}}";
}

PageFixture::PageFixture() {
    Events().clear();
    instances = 0;
}

void PageFixture::StartPages() {
    Write("keyed/Popup/A.json", PageLayout("A", R"("_isPopup": true)"));
    Write("keyed/Popup/B.json", PageLayout("B", R"("_isPopup": true)"));
    Write("keyed/Popup/Tip.json", PageLayout("Tip", R"("_isPopup": true, "_isStackPopup": false, "_isSingleton": false)"));
    Write("keyed/Window/Single.json", PageLayout("Single", R"("_uiLayer": "Window")"));
    Write("keyed/Window/Multi.json", PageLayout("Multi", R"("_uiLayer": 1, "_isSingleton": false)"));
    Write("keyed/Common/Cached.json", PageLayout("Cached", R"("_isCached": true, "_uiLayer": "Top")"));
    Write("keyed/Common/Stay.json", PageLayout("Stay", R"("_isCloseOnSceneUnload": false)"));
    Write("keyed/Common/Released.json", PageLayout("Released", R"("_isAutoRelease": true)"));
    Write("keyed/Common/NoPage.json", PageLayout("NoPage", "", ""));
    Write("keyed/Common/Other.json", PageLayout("Other", "", "Tests.OtherPage"));
    Write("keyed/Common/Animated.json",
          PageLayout("Animated", R"("_useAnimation": true, "_createAni": "Anim/open", "_closeAni": "Anim/close")"));
    Write("keyed/Anim/open.clip.json", R"({"length": 0.2, "curves": [{"property": "localScale.x", "keys": [[0, 0], [0.2, 1]]}]})");
    Write("keyed/Anim/close.clip.json", R"({"length": 0.5, "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.5, 0]]}]})");
    Write("resources/Sync/Page.json", PageLayout("Page", R"("_isSingleton": false)"));
    // Cut off after 45 characters, so parsing fails at the end of the text; List.json below parses
    // but is an array, not an object.
    Write("keyed/Common/Broken.json", R"({"kind": "layout", "root": {"name": "Broken",)");
    Write("resources/Sync/List.json", "[1, 2, 3]");
    Start({"OFramework.Res.AAResManager", "OFramework.Audio.AudioManager", "OFramework.Page.PageManager"});
}

std::vector<std::string> PageFixture::TakeEvents() {
    // Copied before the clear, since Events() returns the shared log by reference.
    auto events = Events();
    Events().clear();
    return events;
}

} // namespace PageTests
