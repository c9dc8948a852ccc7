// The back end's envelope decoder on arbitrary bodies. The first byte picks the input's role:
// odd - the whole input is a request body; even - the rest is the inner text of a correctly
// encrypted and signed envelope, so the fuzzer reaches the checks behind the signature.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/Envelope.h"

namespace {

const Star::Backend::ProtocolKeys kKeys{"fuzzfuzzfuzzfuzzfuzzfuzzfuzzfuzz", "fuzz-sign-key"};

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        (void)Star::Backend::DecodeEnvelope(rest, kKeys);
        return 0;
    }
    const auto decoded = Star::Backend::DecodeEnvelope(Star::Backend::EncodeEnvelope(rest, -2147483648LL, kKeys), kKeys);
    if (const auto* request = std::get_if<Star::Backend::DecodedRequest>(&decoded)) {
        Check(request->params.is_object());
        // An answer built from whatever was decoded decrypts back to the same record.
        const auto answer = Engine::ParseJson(Star::Backend::EncodeAnswer(Star::Backend::Reply::Success(request->params), kKeys));
        Check(answer && answer->is_object());
        const auto plain = Star::Backend::DecryptData(answer->at("data").get<std::string>(), kKeys);
        Check(plain && Engine::ParseJson(*plain) == request->params);
    } else {
        // A correctly signed envelope can only fail on its inner text.
        Check(std::get<Star::Backend::Reply>(decoded).code == Star::Backend::Code::MalformedParams);
    }
    return 0;
}
