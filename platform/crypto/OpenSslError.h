#pragma once
// Small helpers shared by the crypto sources (not part of the public interface).
#include <optional>
#include <string>
#include <utility>

namespace Engine::Crypto {

// The text of OpenSSL's most recent error, and clears its queue.
std::string LastOpenSslError();

// Stores `message` in `error` when given; returns nullopt so failures read `return SetError(...)`.
inline std::nullopt_t SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

} // namespace Engine::Crypto
