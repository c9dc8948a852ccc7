#pragma once
// Small text helpers the engine and the layers above share.
#include <cstddef>
#include <optional>
#include <string_view>

namespace Engine::Text {

// The ASCII white space: space, tab, line feed, carriage return, form feed, vertical tab.
inline constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// The text without the ASCII white space at either end.
constexpr std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Whether two texts are equal when ASCII letters are compared without their case (header names).
constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Decodes one UTF-8 character at `i` and moves past it. Nothing for a malformed sequence, which
// is skipped up to the first byte that cannot continue it (the maximal subpart), so one bad byte
// never swallows the good character after it.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, size_t& i);

// Whether the bytes are well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no UTF-16 surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes);

} // namespace Engine::Text
