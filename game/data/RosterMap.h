#pragma once
// The map of the roster and of the unlocked levels. It is walked in insertion order, with the
// slot reuse the merge rule depends on: storing under a key that is present keeps that entry's
// place, and a new key takes the slot of the most recently removed entry (removed slots are
// reused last-removed first). Rosters hold at most a few dozen entries, so look-ups scan.
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace Star::Data {

template <class K, class V>
class RosterMap {
    struct Slot {
        std::optional<std::pair<const K, V>> entry;
    };

public:
    template <bool Const>
    class Iterator {
        using Slots = std::conditional_t<Const, const std::vector<Slot>, std::vector<Slot>>;

    public:
        using value_type = std::pair<const K, V>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        Iterator() = default;
        Iterator(Slots* slots, std::size_t at) : slots_(slots), at_(at) { SkipFree(); }
        reference operator*() const { return *(*slots_)[at_].entry; }
        auto* operator->() const { return &**this; }
        Iterator& operator++() {
            ++at_;
            SkipFree();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void SkipFree() {
            while (at_ < slots_->size() && !(*slots_)[at_].entry) ++at_;
        }
        Slots* slots_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    iterator begin() { return iterator(&slots_, 0); }
    iterator end() { return iterator(&slots_, slots_.size()); }
    const_iterator begin() const { return const_iterator(&slots_, 0); }
    const_iterator end() const { return const_iterator(&slots_, slots_.size()); }

    std::size_t Count() const { return slots_.size() - free_.size(); }
    bool Empty() const { return Count() == 0; }

    V* Find(const K& key) {
        auto slot = SlotOf(key);
        return slot ? &slots_[*slot].entry->second : nullptr;
    }
    const V* Find(const K& key) const { return const_cast<RosterMap*>(this)->Find(key); }
    bool ContainsKey(const K& key) const { return SlotOf(key).has_value(); }

    // Stores `value` under `key`, replacing the value of a present key in its place.
    void Set(const K& key, V value) {
        if (auto slot = SlotOf(key)) {
            slots_[*slot].entry->second = std::move(value);
            return;
        }
        if (free_.empty()) {
            slots_.push_back(Slot{std::pair<const K, V>(key, std::move(value))});
            return;
        }
        slots_[free_.back()].entry.emplace(key, std::move(value));
        free_.pop_back();
    }
    // Adds only when the key is absent; answers whether it did.
    bool TryAdd(const K& key, V value) {
        if (ContainsKey(key)) return false;
        Set(key, std::move(value));
        return true;
    }
    bool Remove(const K& key) {
        auto slot = SlotOf(key);
        if (!slot) return false;
        slots_[*slot].entry.reset();
        free_.push_back(*slot);
        return true;
    }
    void Clear() {
        slots_.clear();
        free_.clear();
    }

private:
    std::optional<std::size_t> SlotOf(const K& key) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].entry && slots_[i].entry->first == key) return i;
        return std::nullopt;
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> free_; // removed slots, the most recent last
};

} // namespace Star::Data
