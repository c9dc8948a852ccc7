#pragma once
// Small helpers every part of the framework uses. The walks here keep going when a callback
// throws: the timer and event loops rely on that.
#include <exception>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OFramework {

class StringExtensions {
public:
    static bool IsNullOrEmpty(const char* str) { return !str || !*str; }
    static bool IsNullOrEmpty(std::string_view str) { return str.empty(); }
};

class ArrayExtension {
public:
    // False for a null array; otherwise whether some element equals the target.
    template <class T, class U>
    static bool Contains(const std::vector<T>* array, const U& target) {
        if (!array) return false;
        for (const auto& item : *array)
            if (item == target) return true;
        return false;
    }
    template <class T, class U>
    static bool Contains(std::span<const T> array, const U& target) {
        for (const auto& item : array)
            if (item == target) return true;
        return false;
    }
};

class CollectionExtensions {
    template <class T>
    using Same = std::type_identity_t<T>; // T is not deduced from the callbacks

public:
    // Calls itemAction for each element in order. An exception for one element goes to
    // onException (when given) and the walk goes on. A null sequence does nothing.
    template <class Seq, class T = typename Seq::value_type>
    static void ForEach(const Seq* sequence, const std::function<void(const Same<T>&)>& itemAction,
                        const std::function<void(const Same<T>&, const std::exception&)>& onException = nullptr) {
        if (!sequence) return;
        for (const auto& item : *sequence) {
            if (!itemAction) continue;
            Guard([&] { itemAction(item); }, [&](const std::exception& e) {
                if (onException) onException(item, e);
            });
        }
    }

    // Walks the indices from 0 while the index is below the list's current length, re-read at
    // every step, so a list that shrinks or grows during the walk is followed. Each element is
    // copied before its call, so the call may change the list. A null list does nothing.
    template <class List, class T = typename List::value_type>
    static void ForIndex(List* list, const std::function<void(int, const Same<T>&)>& itemAction,
                         const std::function<void(int, const std::exception&)>& onException = nullptr) {
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            if (!itemAction) continue;
            T item = (*list)[i];
            int index = static_cast<int>(i);
            Guard([&] { itemAction(index, item); }, [&](const std::exception& e) {
                if (onException) onException(index, e);
            });
        }
    }

    // The value under key; when absent, create() is added under it first.
    template <class Map, class Key, class Create>
    static typename Map::mapped_type& GetOrCreate(Map& dictionary, const Key& key, Create&& create) {
        auto it = dictionary.find(key);
        if (it == dictionary.end()) it = dictionary.emplace(key, create()).first;
        return it->second;
    }

    template <class List>
    static const typename List::value_type& Last(const List& list) {
        if (list.empty()) throw std::out_of_range("Sequence contains no elements");
        return list.back();
    }

private:
    template <class Body, class Handler>
    static void Guard(Body&& body, Handler&& handler) {
        try {
            body();
        } catch (const std::exception& e) {
            handler(e);
        } catch (...) {
            handler(std::runtime_error("unknown exception"));
        }
    }
};

} // namespace OFramework
