// A save file's path through the cipher: a 4 KB record encrypted with AES-128-ECB and written
// as Base64, and back.
#include <benchmark/benchmark.h>

#include "platform/crypto/Crypto.h"

namespace {

using namespace Engine::Crypto;

// 16 characters, the key length AES-128 requires.
const Bytes kKey = ToBytes("Ab3dEf6hIj9lMn2p");

Bytes Record4K() {
    // The loop stops at 4032 to 4077 bytes, since each entry adds 46. The resize therefore never
    // cuts an entry: it fills with zero bytes up to 4095, and the bracket makes it exactly 4096.
    std::string text = "{\"_money\":\"123456789012345678901234567890\",\"_petsList\":[";
    while (text.size() < 4096 - 64) text += "{\"_petID\":101,\"_level\":3,\"_profitNum\":\"5000\"},";
    text.resize(4095);
    text += "]";
    return ToBytes(text);
}

void BM_RecordEncryptEncode(benchmark::State& state) {
    const Bytes record = Record4K();
    for (auto _ : state) benchmark::DoNotOptimize(Base64Encode(AesEcbEncrypt(kKey, record)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record.size()));
}
BENCHMARK(BM_RecordEncryptEncode);

void BM_RecordDecodeDecrypt(benchmark::State& state) {
    const Bytes record = Record4K();
    const std::string file = Base64Encode(AesEcbEncrypt(kKey, record));
    // The decoded value is dereferenced unchecked, which relies on `file` being Base64Encode's own
    // output.
    for (auto _ : state) benchmark::DoNotOptimize(AesEcbDecrypt(kKey, *Base64Decode(file)));
    // Counts the plain record's bytes, not the longer Base64 text, so both directions' rates
    // compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record.size()));
}
BENCHMARK(BM_RecordDecodeDecrypt);

} // namespace
