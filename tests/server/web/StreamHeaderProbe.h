#pragma once
// What a player finds on a personal stream's port after a click: the header of a stream of the
// user's profile that then plays on, and how soon; or a port that serves nothing.

#include "AsfHeaderProbe.h"
#include "MmshTestClient.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace streamprobe {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// When a player connecting from `clicked` on got the header of a stream whose sound has
// `sampleRate` and that then played on for `playsOnFor`; nothing when none did by `clicked` +
// `within`. A player that reached an old stream as it ended connects again.
inline std::optional<Clock::duration> HeaderOfAStreamThatPlaysOn(unsigned short port, Clock::time_point clicked,
                                                                 std::uint32_t sampleRate,
                                                                 std::chrono::milliseconds within = 3000ms,
                                                                 std::chrono::milliseconds playsOnFor = 1500ms) {
    const auto deadline = clicked + within;
    while (Clock::now() < deadline) {
        std::unique_ptr<testsupport::MmshTestClient> player;
        try {
            player = std::make_unique<testsupport::MmshTestClient>(port);
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(10ms); // not listening yet
            continue;
        }
        player->Send(testsupport::PlayRequest());
        const auto left = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()); };
        if (player->ReadHead(std::max(left(), 1ms)).find("200 OK") == std::string::npos)
            continue;
        const auto header = player->ReadChunk(std::max(left(), 1ms));
        const auto arrived = Clock::now();
        if (!header || header->type != 0x4824 || arrived > deadline)
            continue;
        const auto info = testsupport::ReadAsfHeader(header->payload);
        if (info.streams.empty() || info.streams.front().sampleRate != sampleRate)
            continue; // not the stream the user's profile makes
        bool ended = false;
        while (!ended && Clock::now() < arrived + playsOnFor) {
            const auto chunk = player->ReadChunk(playsOnFor);
            ended = !chunk || chunk->type == 0x4524;
        }
        if (!ended)
            return arrived - clicked;
    }
    return std::nullopt;
}

// The port takes no connection: nothing serves a stream there.
inline bool PortRefuses(unsigned short port) {
    try {
        testsupport::MmshTestClient probe(port);
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

} // namespace streamprobe
