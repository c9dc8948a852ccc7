/*
 * Fills a scrolled content with nodes for the items in view and reuses those that scroll out.
 * Relayout drives it: the subclass's Arrange gives every index a slot, items outside the viewport
 * go to their template's pool, the provider fills the missing ones through NewListViewItem, and
 * Place positions what is shown. Count changes and refreshes mark items in toRefill_ and call
 * Relayout. The provider may call back into the view or destroy it, so state is checked again
 * after it returns.
 */
#include "platform/ui/RecyclingView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/ui/ScrollRect.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<RecyclingListView>("RecyclingListView") &&
                        ComponentRegistry::Register<RecyclingGridView>("RecyclingGridView");

// Marks an item with the template it was made from, so it goes back to the right pool.
class RecycledItem : public Component {
public:
    explicit RecycledItem(std::string name) : templateName(std::move(name)) {}
    std::string templateName;
};
} // namespace

ScrollRect* RecyclingView::GetScrollRect() const { return GetComponent<ScrollRect>(); }

Node* RecyclingView::Content() const {
    ScrollRect* scroll = GetScrollRect();
    return scroll && scroll->content ? scroll->content.Get() : nullptr;
}

void RecyclingView::AddItemTemplate(Node* templateNode) {
    if (!templateNode) return;
    templateNode->SetActive(false);
    templates_[templateNode->Name()] = templateNode;
    // Items not measured yet are assumed to be as large as the sole template; adding a second one
    // under another name leaves these defaults alone.
    if (templates_.size() == 1) {
        defaultItemSize_ = templateNode->Size();
        defaultItemHeight_ = defaultItemSize_.y;
    }
}

Node* RecyclingView::NewListViewItem(const std::string& name) {
    // During a refill the provider gets the row's own node back once; refilling_ is then cleared,
    // so a second request in the same call goes on to the pool.
    if (Node* own = refilling_.Get()) {
        auto* tag = own->GetComponent<RecycledItem>();
        if (tag && tag->templateName == name) {
            refilling_ = nullptr;
            return own;
        }
    }
    auto& pool = pools_[name];
    while (!pool.empty()) {
        Node* item = pool.back().Get();
        pool.pop_back();
        if (item) {
            item->SetActive(true);
            return item;
        }
    }
    auto it = templates_.find(name);
    Node* templateNode = it == templates_.end() ? nullptr : it->second.Get();
    Node* content = Content();
    if (!templateNode || !content) {
        Debug::LogError("RecyclingView on " + NodePath(GetNode()) + ": no item template \"" + name + "\"");
        return nullptr;
    }
    Node* item = Layouts::Clone(*templateNode, content);
    if (!item) return nullptr;
    item->AddComponent<RecycledItem>(name);
    item->SetActive(true);
    ++created_;
    return item;
}

void RecyclingView::InitListView(int itemCount, ItemProvider provider) {
    // Stored first, because setting the count lays out at once and asks this provider, also for
    // rows that an earlier one had filled.
    provider_ = std::move(provider);
    SetListItemCount(itemCount, true);
}

void RecyclingView::SetListItemCount(int itemCount, bool resetPosition) {
    itemCount_ = std::max(0, itemCount);
    CountChanged();
    for (auto it = shown_.begin(); it != shown_.end();) {
        // Release erases the entry, so the iterator has to move on before that.
        int index = (it++)->first;
        if (index >= itemCount_) Release(index);
    }
    if (resetPosition)
        if (Node* content = Content()) {
            if (ScrollRect* scroll = GetScrollRect()) scroll->StopMovement();
            content->SetAnchoredPosition({content->AnchoredPosition().x, 0});
        }
    RefreshAllShownItem();
}

void RecyclingView::RefreshAllShownItem() {
    // Queued rather than refilled here: inside a provider call Relayout returns at once, and the
    // set waits for a later round or pass.
    for (int index : ShownIndices()) toRefill_.insert(index);
    Relayout();
}

void RecyclingView::RefreshItemByIndex(int index) {
    if (!GetShownItemByIndex(index)) return;
    toRefill_.insert(index);
    Relayout();
}

Node* RecyclingView::GetShownItemByIndex(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.Get();
}

std::vector<int> RecyclingView::ShownIndices() const {
    std::vector<int> out;
    for (auto& [index, node] : shown_)
        if (node) out.push_back(index);
    return out;
}

void RecyclingView::Release(int index) {
    auto it = shown_.find(index);
    if (it == shown_.end()) return;
    Node* item = it->second.Get();
    shown_.erase(it);
    if (item) Pool(*item);
}

void RecyclingView::Pool(Node& item) {
    if (&item == refilling_.Get()) refilling_ = nullptr; // pooled now: not handed back as well
    item.SetActive(false);
    if (auto* tag = item.GetComponent<RecycledItem>()) pools_[tag->templateName].emplace_back(&item);
}

// Fills a shown item again; the provider gets the item's own node back from NewListViewItem.
// False when the provider destroyed the view.
bool RecyclingView::Refill(int index) {
    Node* current = GetShownItemByIndex(index);
    if (!current || !provider_) return true;
    // The provider can destroy this component, so after the call no member may be touched until
    // self has been checked.
    WeakRef<Component> self(this);
    refilling_ = current;
    Node* item = provider_(*this, index);
    if (!self) return false;
    refilling_ = nullptr;
    // Still `current`, unless the provider cut the count below this index meanwhile.
    Node* shownNow = GetShownItemByIndex(index);
    if (item == shownNow) return true;
    if (shownNow) Release(index); // made from another template now, or no longer given
    if (!item) return true;
    // A provider that lowered the count can leave this index out of range; its node is then pooled
    // instead of shown.
    if (index < itemCount_) shown_[index] = item;
    else Pool(*item);
    return true;
}

// Keeps exactly the items in view: releases the ones that left, fills again the ones asked to
// be refreshed, asks for the ones that came in, and repeats while filled items change the sizes
// or the provider changes the count or asks for a refresh (a few rounds at most).
void RecyclingView::Relayout() {
    Node* content = Content();
    ScrollRect* scroll = GetScrollRect();
    // A provider that changes the count or asks for a refresh during a pass ends up here; the
    // outer pass carries on instead of nesting.
    if (!content || !scroll || relayingOut_) return;
    relayingOut_ = true;
    WeakRef<Component> self(this);
    Node& viewport = scroll->Viewport();
    // With the content pinned to the viewport's top edge and its pivot at the top, its anchored y
    // is the distance scrolled, which scrollTop below relies on.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({content->Pivot().x, 1});
    std::vector<Slot> slots;
    for (int round = 0; round < 4; ++round) {
        slots.assign(itemCount_, {});
        float height = Arrange(slots, viewport.Size().x);
        content->SetSizeWithCurrentAnchors(1, height);
        float scrollTop = content->AnchoredPosition().y;
        float viewHeight = viewport.Size().y;
        auto inView = [&](int index) {
            const Slot& s = slots[index];
            // Both tests are strict: at scrollTop 100 a slot from 0 to 100 is out of view.
            return s.top < scrollTop + viewHeight && s.top + s.height > scrollTop;
        };
        for (auto it = shown_.begin(); it != shown_.end();) {
            auto [index, item] = *it++;
            if (!item || index >= itemCount_ || !inView(index)) Release(index); // a destroyed row is made again
        }
        bool again = false;
        // The set is emptied before the calls, so indices the provider queues meanwhile are kept
        // for the next round.
        for (int index : std::exchange(toRefill_, {})) {
            if (!Refill(index)) return;
            // Measured stands to the left of || so that it runs even when again is already true,
            // since lists record the height in it.
            if (Node* item = GetShownItemByIndex(index)) again = Measured(index, *item) || again;
        }
        // Stops once the count differs from the number of slots, which were arranged for the old
        // count.
        for (int i = 0; i < static_cast<int>(slots.size()) && itemCount_ == static_cast<int>(slots.size()); ++i) {
            if (!inView(i) || shown_.contains(i)) continue;
            Node* item = provider_ ? provider_(*this, i) : nullptr;
            if (!self) return;
            if (!item) continue;
            shown_[i] = item;
            again = Measured(i, *item) || again;
        }
        // The provider changed the count (arrange for the new one) or asked for a refresh.
        again = again || itemCount_ != static_cast<int>(slots.size()) || !toRefill_.empty();
        if (!again) break;
    }
    // If the last round ended with a raised count, shown items can lie past the slots; those wait
    // for the next pass.
    for (auto& [index, node] : shown_)
        if (Node* item = node.Get(); item && index < static_cast<int>(slots.size())) Place(*item, slots[index]);
    relayingOut_ = false;
}

void RecyclingView::Deserialize(const Json& p) {
    LayoutProperties in(p, *this);
    ScrollRect* scroll = GetScrollRect();
    Node* content = scroll ? scroll->content.Get() : nullptr;
    std::vector<std::string> templates;
    in.Read("itemTemplates", templates);
    for (const std::string& name : templates) {
        Node* t = content ? content->Find(name) : nullptr;
        if (!t) t = LayoutNode(name);
        AddItemTemplate(t);
    }
}

// ---- List ----------------------------------------------------------------------------------

void RecyclingListView::CountChanged() { heights_.resize(ItemCount(), -1); }

// A height of -1 means not measured. With the default at 100, a first height of 140 returns true
// and the next Arrange uses it; measuring 140 again returns false, so the rounds can end. The
// bounds test covers a provider that cut the count meanwhile.
bool RecyclingListView::Measured(int index, const Node& item) {
    if (index >= static_cast<int>(heights_.size())) return false;
    float before = heights_[index] >= 0 ? heights_[index] : defaultItemHeight_;
    heights_[index] = item.Size().y;
    return heights_[index] != before;
}

float RecyclingListView::Arrange(std::vector<Slot>& slots, float) {
    float top = paddingTop;
    for (size_t i = 0; i < slots.size(); ++i) {
        float h = i < heights_.size() && heights_[i] >= 0 ? heights_[i] : defaultItemHeight_;
        slots[i] = {top, 0, h};
        top += h + spacing;
    }
    // With padding 10 at both ends, heights 50 and 70 and spacing 5, the tops are 10 and 65, and
    // the content is 140 - 5 + 10 = 145 high.
    if (!slots.empty()) top -= spacing;
    return top + paddingBottom;
}

void RecyclingListView::Place(Node& item, const Slot& slot) {
    Vector2 min = item.AnchorMin(), max = item.AnchorMax();
    item.SetAnchors({min.x, 1}, {max.x, 1});
    float h = item.Size().y;
    // Turns a distance down from the top into the pivot's position: top 65, height 70 and pivot
    // 0.5 give -65 - 35 = -100.
    item.SetAnchoredPosition({item.AnchoredPosition().x, -slot.top - h * (1 - item.Pivot().y)});
}

void RecyclingListView::Deserialize(const Json& p) {
    RecyclingView::Deserialize(p);
    LayoutProperties in(p, *this);
    in.Read("spacing", spacing);
    in.Read("paddingTop", paddingTop);
    in.Read("paddingBottom", paddingBottom);
}

// ---- Grid ----------------------------------------------------------------------------------

Vector2 RecyclingGridView::Cell() const { return cellSize.x > 0 && cellSize.y > 0 ? cellSize : defaultItemSize_; }

float RecyclingGridView::Arrange(std::vector<Slot>& slots, float viewWidth) {
    Vector2 cell = Cell();
    // n columns need n - 1 gaps, so one gap is added to the width: a view 320 wide with cells of
    // 100, gaps of 10 and no padding gives 330 / 110 = 3. The 0.001 keeps rounding from losing a
    // column, and the minimum of 1 keeps the divisions by columns below valid.
    int columns = columnCount > 0 ? columnCount
                                  : std::max(1, static_cast<int>(std::floor((viewWidth - paddingLeft + spacing.x + 0.001f) /
                                                                            std::max(1.f, cell.x + spacing.x))));
    for (size_t i = 0; i < slots.size(); ++i) {
        int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
        slots[i] = {paddingTop + row * (cell.y + spacing.y), paddingLeft + column * (cell.x + spacing.x), cell.y};
    }
    // Rounds up: 7 items in 3 columns take 3 rows, and no items take none.
    int rows = (static_cast<int>(slots.size()) + columns - 1) / columns;
    return paddingTop + rows * cell.y + std::max(0, rows - 1) * spacing.y + paddingBottom;
}

void RecyclingGridView::Place(Node& item, const Slot& slot) {
    Vector2 cell = Cell();
    item.SetAnchors({0, 1}, {0, 1});
    // The grid forces its cell size on the item, so it needs no Measured of its own.
    item.SetSizeDelta(cell);
    item.SetAnchoredPosition({slot.left + cell.x * item.Pivot().x, -slot.top - cell.y * (1 - item.Pivot().y)});
}

void RecyclingGridView::Deserialize(const Json& p) {
    RecyclingView::Deserialize(p);
    LayoutProperties in(p, *this);
    in.Read("cellSize", cellSize);
    in.Read("spacing", spacing);
    in.Read("columnCount", columnCount);
    in.Read("paddingLeft", paddingLeft);
    in.Read("paddingTop", paddingTop);
    in.Read("paddingBottom", paddingBottom);
}

} // namespace Engine
