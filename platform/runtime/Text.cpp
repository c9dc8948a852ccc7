#include "platform/runtime/Text.h"

#include <cstdint>

namespace Engine::Text {

std::optional<char32_t> DecodeUtf8(std::string_view bytes, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    const std::uint8_t lead = byte(i++);
    if (lead < 0x80) return lead;
    // The sequence's length and the range its second byte must fall in (which rules out
    // overlong forms, surrogates and values past U+10FFFF), by the lead byte.
    int length;
    char32_t c;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return std::nullopt;
    }
    for (int k = 1; k < length; ++k) {
        if (i >= bytes.size()) return std::nullopt;
        const std::uint8_t next = byte(i);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
        ++i;
    }
    return c;
}

bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();)
        if (!DecodeUtf8(bytes, i)) return false;
    return true;
}

} // namespace Engine::Text
