#pragma once
// A component's members in a layout, read one at a time. A member of the wrong kind is logged
// with the layout, the node, the component and the member's name, and leaves its field as it
// was, so one bad member never drops the others:
//   Layout Popup/UIGiftPopup: RichText on UIGiftPopup/title: "fontSize" is "big", not a number
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Math.h"

namespace Engine {

using Json = nlohmann::ordered_json;
class Component;
class Node;

class LayoutProperties {
public:
    LayoutProperties(const Json& properties, const Component& component);

    // The member, or null when it is absent.
    const Json* Find(std::string_view key) const;

    // Each answers true when the member is present and of its field's kind (and then sets it).
    // Whole numbers in the field's range for ints; any number for floats; exactly true or false
    // for flags; vectors as [x, y] or {"x", "y"}; colours as "#rrggbb[aa]" or [r, g, b(, a)].
    bool Read(std::string_view key, bool& field) const;
    bool Read(std::string_view key, int& field) const;
    bool Read(std::string_view key, float& field) const;
    bool Read(std::string_view key, std::string& field) const;
    bool Read(std::string_view key, Vector2& field) const;
    bool Read(std::string_view key, Color& field) const;
    // A list: a member that is no list is logged and leaves the field; a bad item is logged as
    // "key[i]" and left out, the others are kept.
    bool Read(std::string_view key, std::vector<int>& field) const;
    bool Read(std::string_view key, std::vector<std::string>& field) const;
    // A text member, such as the child path of an element the component refers to.
    std::optional<std::string> Text(std::string_view key) const;
    // An object member, whose own members are read the same way and logged as "key.member";
    // nothing (and a log line) for a member of another kind.
    std::optional<LayoutProperties> Object(std::string_view key) const;
    // An enumeration written as its number or as one of `names`, the values from `first` on.
    template <class E>
        requires std::is_enum_v<E>
    bool ReadEnum(std::string_view key, E& field, std::initializer_list<const char*> names, int first = 0) const {
        auto index = EnumIndex(key, names, first);
        if (index) field = static_cast<E>(*index);
        return index.has_value();
    }

    // Logs that the member `key` holds something other than `expected` ("a number").
    void Reject(std::string_view key, const Json& value, std::string_view expected) const;

private:
    std::optional<int> EnumIndex(std::string_view key, std::initializer_list<const char*> names, int first) const;

    const Json& properties_;
    const Component& component_; // named only when something is logged
    std::string prefix_;         // "key." of the object member these members are in
};

namespace Layouts {
// Logs "Layout <name>: <owner>: "<key>" is <value>, not <expected>" for the layout being
// instantiated; `owner` says whose member it is ("RichText on Canvas/title", "rect of Canvas").
void LogBadMember(std::string_view owner, std::string_view key, const Json& value, std::string_view expected);
} // namespace Layouts

} // namespace Engine
