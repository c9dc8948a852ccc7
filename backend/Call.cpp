/*
 * Reads typed members out of a JSON request object, answering nothing instead of throwing when a
 * member is absent or of another kind.
 */
#include "backend/Call.h"

#include <limits>

namespace Star::Backend {

std::optional<std::int32_t> IntParam(const Json& params, const char* key) {
    const auto it = params.find(key);
    if (it == params.end() || !it->is_number_integer()) return std::nullopt;
    const auto value = it->get<std::int64_t>();
    // Checked apart from the signed range below: an unsigned number past the signed 64-bit range
    // wraps in value, so 18446744073709551615 would otherwise pass as -1.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::string> TextParam(const Json& params, const char* key) {
    const auto it = params.find(key);
    if (it == params.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace Star::Backend
