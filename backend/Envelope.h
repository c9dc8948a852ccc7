#pragma once
// The request envelope {"t", "sign", "params"} and the answer {"code", "message", "data"}.
// "params" and "data" are URL-safe Base64 (no padding) of a 16-byte IV followed by the
// AES-256-CFB128 ciphertext of PKCS#7-padded JSON text. The signature is the MD5 hex digest of
// the decrypted inner text, then the sign key, then the decimal t.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "backend/Protocol.h"

namespace Star::Backend {

struct ProtocolKeys {
    std::string aesKey;   // 32 bytes: AES-256
    std::string signKey;
};

struct DecodedRequest {
    std::int64_t t = 0;
    std::string sign;
    // Names this very envelope: its signature with the IV it was encrypted under. A resent
    // envelope repeats it; the same request encrypted again (a fresh IV) does not.
    std::string replayKey;
    Json params;  // the inner object
};

// Decodes and verifies an envelope: a refusal (malformed envelope or params, bad signature) or
// the request. Never throws on any input.
std::variant<DecodedRequest, Reply> DecodeEnvelope(std::string_view body, const ProtocolKeys& keys);

// The answer's JSON text; on success "data" holds the encrypted record under a fresh IV.
std::string EncodeAnswer(const Reply& reply, const ProtocolKeys& keys);

// The other side of the exchange, as the game builds it: used by tests and the load tool.
std::string EncodeEnvelope(std::string_view innerText, std::int64_t t, const ProtocolKeys& keys);
// Decrypts an answer's "data"; nothing when it is not valid.
std::optional<std::string> DecryptData(std::string_view data, const ProtocolKeys& keys);

} // namespace Star::Backend
