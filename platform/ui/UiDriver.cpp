/*
 * Plays a player's pointer against the UI and reads the result back as state or text. Paths are
 * split into segments and matched against the scene trees by one search, which serves plain paths
 * and wildcard patterns alike. Taps and drags queue pointer input on the UI system and run a frame
 * for each input, so the handlers have had their turn before the next one. Layout is brought up to
 * date before positions are read, since a change made after the last frame is not placed yet.
 */
#include "platform/ui/UiDriver.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneGraph.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace Engine {
namespace {
void BringLayoutUpToDate() {
    if (auto* ui = UiSystem::Find()) ui->UpdateLayout();
}

// An inactive node ends its whole branch, since nothing beneath it can be active in the hierarchy.
// A node "btn" at depth 2 whose components describe themselves as "a" and "b" prints as four
// spaces and then "btn [a | b]".
void Dump(const UiDriver& driver, Node& node, int depth, std::string& out) {
    if (!node.ActiveInHierarchy()) return;
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += node.Name();
    std::string details;
    for (auto& c : node.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        std::string d = c->Describe();
        if (d.empty()) continue;
        details += (details.empty() ? "" : " | ") + d;
    }
    if (!details.empty()) out += " [" + details + "]";
    // Outside a canvas IsVisible answers false for any node, so the mark is kept for nodes that
    // have one above them; otherwise plain scene nodes would all read as hidden.
    if (!driver.IsVisible(node) && node.GetComponentInParent<Canvas>()) out += " (hidden)";
    out += '\n';
    for (int i = 0; i < node.ChildCount(); ++i) Dump(driver, *node.GetChild(i), depth + 1, out);
}

// A path's names, empty segments left out (as Node::Find skips them).
std::vector<std::string_view> Segments(std::string_view path) {
    // The segments are views into `path`, so its characters must outlive the result. "A//B" gives
    // "A" and "B": the second slash is found at position 0 and adds nothing.
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        auto slash = path.find('/');
        if (slash != 0) segments.push_back(path.substr(0, slash));
        // The last segment needs its own case: npos + 1 wraps to 0, which would leave the path as
        // it is and loop forever.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return segments;
}

// Matching a pattern along a chain of names: the set of pattern positions still open after the
// names so far. A "**" position stays open through any name, and opens the position after it
// without one.
using Positions = std::vector<size_t>;

void Open(const std::vector<std::string_view>& pattern, Positions& positions, size_t at) {
    if (std::find(positions.begin(), positions.end(), at) != positions.end()) return;
    positions.push_back(at);
    if (at < pattern.size() && pattern[at] == "**") Open(pattern, positions, at + 1);
}

Positions Step(const std::vector<std::string_view>& pattern, const Positions& before, std::string_view name) {
    // A page takes its path as its name ("Popup/UIGiftPopup"): each of its names is one step.
    if (name.find('/') != std::string_view::npos) {
        Positions at = before;
        for (std::string_view part : Segments(name)) at = Step(pattern, at, part);
        return at;
    }
    Positions after;
    for (size_t at : before) {
        // A finished pattern takes no further name, so "A" matches the node A but not its child
        // A/B.
        if (at == pattern.size()) continue;
        if (pattern[at] == "**") Open(pattern, after, at);
        else if (pattern[at] == "*" || pattern[at] == name) Open(pattern, after, at + 1);
    }
    return after;
}

// Depth first from `node`: the first active match (the answer), while noting the first match.
Node* Search(const std::vector<std::string_view>& pattern, Node& node, const Positions& before, Node*& firstMatch) {
    Positions after = Step(pattern, before, node.Name());
    // With no position left open, no descendant can match either, so the whole branch is skipped.
    if (after.empty()) return nullptr;
    if (std::find(after.begin(), after.end(), pattern.size()) != after.end()) {
        if (node.ActiveInHierarchy()) return &node;
        // An inactive match is only remembered and the search goes on, because an active match
        // later in the tree is preferred to it.
        if (!firstMatch) firstMatch = &node;
    }
    for (int i = 0; i < node.ChildCount(); ++i)
        if (Node* found = Search(pattern, *node.GetChild(i), after, firstMatch)) return found;
    return nullptr;
}

// `firstMatch` is shared by the searches of all roots, so an inactive match under an early root
// still gives way to an active one under a later root. An empty path starts at its own end, a
// position that Step drops.
Node* FindPattern(const std::vector<std::string_view>& pattern) {
    Positions start;
    Open(pattern, start, 0);
    Node* firstMatch = nullptr;
    for (auto& scene : SceneGraph::Current().Scenes())
        for (Node* root : scene->GetRootNodes())
            if (Node* found = Search(pattern, *root, start, firstMatch)) return found;
    return firstMatch;
}

// A text in the script's quoted form, so a listed text can be pasted into a script line.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        // The backslash needs escaping as well as the quote: otherwise a text holding a backslash
        // followed by "n" would look the same as one holding a line break.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Unlike Dump, this goes on through inactive nodes. A root comes with an empty parent, so its path
// has no leading slash. Siblings of the same name print the same path, of which Find answers only
// one.
void List(const UiDriver& driver, Node& node, const std::string& parent, std::string& out) {
    std::string path = parent.empty() ? node.Name() : parent + "/" + node.Name();
    out += path;
    out += node.ActiveInHierarchy() ? "\tactive" : "\tinactive";
    out += driver.IsInteractable(node) ? "\tinteractable" : "\t-";
    if (auto* label = node.GetComponent<RichText>()) {
        out += '\t';
        out += Quoted(label->GetParsedText());
    }
    out += '\n';
    for (int i = 0; i < node.ChildCount(); ++i) List(driver, *node.GetChild(i), path, out);
}
} // namespace

Node* UiDriver::Find(std::string_view path) const {
    Node* found = TryFind(path);
    if (!found) Debug::LogWarning("UiDriver: no element at \"" + std::string(path) + "\"");
    return found;
}

Node* UiDriver::TryFind(std::string_view path) const {
    // A plain path is a pattern without wildcards, so a page's name, which holds its folder,
    // matches the path's segments it spans.
    return FindPattern(Segments(path));
}

Vector2 UiDriver::ScreenCenter(const Node& node) const {
    BringLayoutUpToDate();
    return node.WorldCenter();
}

// The input waits in the queue until the Update of the frame run here. One frame per input also
// keeps a press and its release in different frames.
void UiDriver::Pointer(PointerAction action, Vector2 position) {
    UiSystem::Current().QueuePointer({action, position, 0});
    runtime_.RunFrames(1);
}

bool UiDriver::Tap(std::string_view path) {
    Node* node = Find(path);
    return node && Tap(*node);
}

// The hit is tested before the press, because the handlers may change the tree or end the node;
// `node` is not touched after TapAt. The tap is sent even when something else covers the centre,
// so false does not mean that nothing was pressed.
bool UiDriver::Tap(Node& node) {
    Vector2 centre = ScreenCenter(node);
    EventSystem* system = EventSystem::current();
    Node* hit = system ? system->Raycast(centre).node.Get() : nullptr;
    bool onTarget = hit && hit->IsChildOf(node);
    TapAt(centre);
    return onTarget;
}

bool UiDriver::TapAt(Vector2 screen) {
    BringLayoutUpToDate();
    EventSystem* system = EventSystem::current();
    bool hitSomething = system && system->Raycast(screen).node.IsAlive();
    Pointer(PointerAction::Down, screen);
    Pointer(PointerAction::Up, screen);
    return hitSomething;
}

// The centre is read once, before the press, so the drag keeps its line even if the element
// follows the pointer.
void UiDriver::Drag(Node& node, Vector2 delta, int steps) { DragAt(ScreenCenter(node), delta, steps); }

void UiDriver::DragAt(Vector2 start, Vector2 delta, int steps) {
    BringLayoutUpToDate();
    // At least one move is sent, so a count of 0 or less does not turn the drag into a tap.
    steps = std::max(1, steps);
    Pointer(PointerAction::Down, start);
    // Each position is worked out from the start, so rounding does not add up. A delta of 100 in 4
    // steps moves to 25, 50, 75 and 100, and the release comes at that last position. The cast
    // matters: i / steps in integers would be 0 until the last step.
    for (int i = 1; i <= steps; ++i) Pointer(PointerAction::Move, start + delta * (static_cast<float>(i) / steps));
    Pointer(PointerAction::Up, start + delta);
}

std::string UiDriver::Text(std::string_view path) const {
    Node* node = Find(path);
    return node ? Text(*node) : std::string();
}

std::string UiDriver::Text(const Node& node) const {
    auto* label = node.GetComponent<RichText>();
    return label ? label->GetParsedText() : std::string();
}

bool UiDriver::IsVisible(std::string_view path) const {
    Node* node = Find(path);
    return node && IsVisible(*node);
}

bool UiDriver::IsVisible(const Node& node) const {
    if (!node.ActiveInHierarchy() || CanvasGroup::EffectiveAlpha(node) <= 0) return false;
    auto* canvas = node.GetComponentInParent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return false;
    // One zero scale on the node or any ancestor flattens it to nothing. The position is not
    // looked at: an element off the screen or covered by another still counts as visible.
    for (const Node* n = &node; n; n = n->Parent())
        if (n->LocalScale().x == 0 || n->LocalScale().y == 0) return false;
    return true;
}

bool UiDriver::IsInteractable(std::string_view path) const {
    Node* node = Find(path);
    return node && IsInteractable(*node);
}

bool UiDriver::IsInteractable(const Node& node) const {
    if (!IsVisible(node)) return false;
    // A selectable's own answer is final; the canvas groups are asked here only for nodes without
    // one.
    if (auto* selectable = node.GetComponent<Selectable>()) return selectable->IsInteractable();
    return CanvasGroup::AllowsInteraction(node) && CanvasGroup::AllowsRaycasts(node);
}

std::string UiDriver::DumpTree() const {
    BringLayoutUpToDate();
    std::string out;
    for (auto& scene : SceneGraph::Current().Scenes())
        for (Node* root : scene->GetRootNodes()) Dump(*this, *root, 0, out);
    return out;
}

std::string UiDriver::ListElements() const {
    std::string out;
    for (auto& scene : SceneGraph::Current().Scenes())
        for (Node* root : scene->GetRootNodes()) List(*this, *root, {}, out);
    return out;
}

} // namespace Engine
