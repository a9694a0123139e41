#pragma once
// The two servers the fan-out bench compares, each in processes of its own that serve one
// 128 kbit/s WMA2 stream of the same file, in 3,200-byte packets, on a loopback port.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

unsigned short FreeLoopbackPort();

// Our station as shipped: the writer playing `wav` into the network sink, until stopped.
pid_t StartOurServer(const std::filesystem::path& wav, unsigned short port, int maxUsers);

// VLC 3 transcoding `wav` to the same stream for `seconds` (as an unprivileged user when we
// are root: VLC refuses to run as root). `home` must be writable by that user.
pid_t StartVlc(const std::filesystem::path& home, const std::filesystem::path& wav, unsigned short port,
               int seconds);

bool VlcInstalled();

// True once a player asking 127.0.0.1:port for the stream gets a data packet within `limit`.
bool WaitForStream(unsigned short port, std::chrono::seconds limit);

// Ends the process (SIGTERM, then SIGKILL) and reaps it.
void Stop(pid_t pid);
