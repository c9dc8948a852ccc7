#pragma once
// Drives the UI headless, as a player would, on a fake clock: finds elements by path or path
// pattern, taps and drags them through the event system, reads texts, visibility and
// interactability, runs frames or game time, and lists the tree. Tests use it, and so does the
// game's script mode.
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/Runtime.h"
#include "platform/scene/Math.h"

namespace Engine {

class Node;
enum class PointerAction;

class UiDriver {
public:
    explicit UiDriver(FakeTimeRuntime& runtime) : runtime_(runtime) {}

    // The node at a path whose first segment is a root of a loaded scene
    // ("UIRoot/Canvas_Popup/Popup/UIGiftPopup/content_tr/btnSure_tr"), or null (logged). A path
    // may be a pattern: a segment "*" matches any one name and "**" any run of names, none too
    // ("**/UIMain/moneyText"); of the nodes a pattern matches, the first active one in tree
    // order (scenes, roots, then depth first) is taken, else the first inactive one.
    Node* Find(std::string_view path) const;
    // Find without the log line, for what asks again and again (a wait).
    Node* TryFind(std::string_view path) const;

    // Pointer down at the element's centre, a frame, pointer up, a frame. Answers whether the
    // pointer hit the element (or something beneath it) rather than whatever covers it.
    bool Tap(std::string_view path);
    bool Tap(Node& node);
    bool TapAt(Vector2 screen);
    // Presses at the element's centre, moves by `delta` in `steps` frames, releases.
    void Drag(Node& node, Vector2 delta, int steps = 10);
    void DragAt(Vector2 start, Vector2 delta, int steps = 10);

    // The label's text without its tags ("" when the element has no label).
    std::string Text(std::string_view path) const;
    std::string Text(const Node& node) const;
    // Active, under an enabled canvas, not faded out by canvas groups and not scaled to nothing.
    bool IsVisible(std::string_view path) const;
    bool IsVisible(const Node& node) const;
    // Visible, and the pointer would act on it (its selectable, or its canvas groups, allow it).
    bool IsInteractable(std::string_view path) const;
    bool IsInteractable(const Node& node) const;
    Vector2 ScreenCenter(const Node& node) const;

    void RunFrames(int frames) { runtime_.RunFrames(frames); }
    void RunFor(double seconds) { runtime_.RunFor(seconds); }
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 60) { return runtime_.RunUntil(done, maxSeconds); }

    // The visible tree, one node a line, indented by depth, with what its components show.
    std::string DumpTree() const;
    // Every element, active or not, one a line: its path, "active" or "inactive",
    // "interactable" or "-", and the text of its label in quotes when it has one, separated
    // by tabs.
    std::string ListElements() const;

    FakeTimeRuntime& Runtime() const { return runtime_; }

private:
    void Pointer(PointerAction action, Vector2 position);
    FakeTimeRuntime& runtime_;
};

} // namespace Engine
