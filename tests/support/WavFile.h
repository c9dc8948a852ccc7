#pragma once
// A real PCM WAV file for audio tests: 16-bit mono, a quiet square wave of the given length.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace StarTest {

inline void WriteWav(const std::filesystem::path& file, double seconds, int rate = 22050) {
    auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    put(36 + frames * 2, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) put((i / 50) % 2 ? 2000u : static_cast<std::uint16_t>(-2000), 2);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace StarTest
