#pragma once
// Runs the openssl command-line tool over real files, as an implementation independent of ours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/crypto/Crypto.h"
#include "tests/support/TempDir.h"

namespace CryptoTest {

using Engine::Crypto::Bytes;

inline std::string Hex(Engine::Crypto::ByteSpan bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

inline Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, Engine::Crypto::ByteSpan bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// `openssl <arguments> -out <output file> <inputFlag> <input file>`; the output's bytes, or a
// test failure and nothing when the tool fails. Commands that take the input file as a plain
// argument (dgst) pass an empty flag.
inline Bytes Openssl(const std::string& arguments, Engine::Crypto::ByteSpan input,
                     const std::string& inputFlag = "-in") {
    StarTest::TempDir dir;
    const std::string in = dir / "in.bin", out = dir / "out.bin", log = dir / "err.txt";
    WriteFile(in, input);
    const std::string command =
        "openssl " + arguments + " -out '" + out + "' " + inputFlag + " '" + in + "' 2>'" + log + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command << " failed: " << Engine::Crypto::ToString(ReadFile(log));
        return {};
    }
    return ReadFile(out);
}

} // namespace CryptoTest
