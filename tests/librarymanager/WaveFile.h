#pragma once
// Generated wave files: real media for the scanner and the player without fixtures.

#include <cstdint>
#include <string>

// The bytes of a mono 16-bit PCM wave of `seconds` at 8 kHz, a quiet saw tone.
inline std::string WaveFileBytes(int seconds) {
    auto put = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(seconds);
    const std::uint32_t dataBytes = samples * 2;
    std::string wav = "RIFF";
    put(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);        // PCM
    put(wav, 1, 2);        // mono
    put(wav, rate, 4);
    put(wav, rate * 2, 4); // bytes per second
    put(wav, 2, 2);        // block align
    put(wav, 16, 2);
    wav += "data";
    put(wav, dataBytes, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        put(wav, (i % 64) * 16, 2);
    return wav;
}
