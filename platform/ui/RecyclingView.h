#pragma once
// Recycling list and grid views on a scroll rect: only the items in view exist as nodes. The
// view asks the item provider for the item of each index that comes into view; the provider
// takes a node with NewListViewItem(template) (a recycled one when the pool has one) and fills
// it. Items that leave the view go back to their template's pool, inactive. Templates are
// children of the content named in the layout ("itemTemplates"), kept inactive.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Node.h"

namespace Engine {

class ScrollRect;

class RecyclingView : public Component {
public:
    using ItemProvider = std::function<Node*(RecyclingView& view, int index)>;

    RecyclingView() { WantLateUpdate(); }

    void AddItemTemplate(Node* templateNode);
    // An item made from the named template: a pooled one, or a new clone.
    Node* NewListViewItem(const std::string& templateName);

    // Sets the provider and the item count, with the scroll position at the start.
    void InitListView(int itemCount, ItemProvider provider);
    int ItemCount() const { return itemCount_; }
    // Changes the count; the scroll position goes back to the start when asked.
    void SetListItemCount(int itemCount, bool resetPosition = true);
    // Asks the provider again for every item in view (or one). An item keeps its node when the
    // provider asks for its template again, so the rows stay where they are and a press on one
    // survives the refresh.
    void RefreshAllShownItem();
    void RefreshItemByIndex(int index);
    Node* GetShownItemByIndex(int index) const;
    std::vector<int> ShownIndices() const;
    // How many item nodes exist (shown and pooled), to see the reuse.
    int CreatedItemCount() const { return created_; }
    ScrollRect* GetScrollRect() const;
    // Lays the items out for the current scroll position now (also done every LateUpdate).
    void Relayout();

    void Deserialize(const Json& properties) override;

protected:
    struct Slot {
        float top = 0;    // distance from the content's top edge
        float left = 0;   // grid cells only
        float height = 0;
    };
    // The placement of every index and the content's height, for the current sizes.
    virtual float Arrange(std::vector<Slot>& slots, float viewWidth) = 0;
    // Called when the provider has filled an item; lists measure its height. True when the
    // size differs from what the arrangement assumed.
    virtual bool Measured(int, const Node&) { return false; }
    virtual void Place(Node& item, const Slot& slot) = 0;
    virtual void CountChanged() {}
    void LateUpdate() override { Relayout(); }

    float defaultItemHeight_ = 100;
    Vector2 defaultItemSize_{100, 100};

private:
    void Release(int index);
    void Pool(Node& item);
    bool Refill(int index);
    Node* Content() const;

    ItemProvider provider_;
    int itemCount_ = 0;
    int created_ = 0;
    std::map<std::string, WeakRef<Node>> templates_;
    std::map<std::string, std::vector<WeakRef<Node>>> pools_;
    std::map<int, WeakRef<Node>> shown_;
    std::set<int> toRefill_;    // shown items to ask for again at the next layout pass
    WeakRef<Node> refilling_;   // the node handed back to the provider while it fills it again
    bool relayingOut_ = false;
};

// A vertical list of items of any height (each item's own, once filled), top to bottom.
class RecyclingListView : public RecyclingView {
public:
    float spacing = 0;
    float paddingTop = 0, paddingBottom = 0;
    void Deserialize(const Json& properties) override;

protected:
    float Arrange(std::vector<Slot>& slots, float viewWidth) override;
    bool Measured(int index, const Node& item) override;
    void Place(Node& item, const Slot& slot) override;
    void CountChanged() override;

private:
    std::vector<float> heights_;
};

// A vertical grid of equal cells, left to right, then top to bottom.
class RecyclingGridView : public RecyclingView {
public:
    Vector2 cellSize{0, 0}; // the first template's size when zero
    Vector2 spacing{0, 0};
    int columnCount = 0;    // as many as fit the view when zero
    float paddingLeft = 0, paddingTop = 0, paddingBottom = 0;
    void Deserialize(const Json& properties) override;

protected:
    float Arrange(std::vector<Slot>& slots, float viewWidth) override;
    void Place(Node& item, const Slot& slot) override;

private:
    Vector2 Cell() const;
};

} // namespace Engine
