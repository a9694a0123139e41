// A stream server in a process of its own, for tests that limit its open files or measure its
// CPU time: the network sink fed by an encoder playing silence.
//
//   mmsh_test_server PORT OPEN_FILE_LIMIT SECONDS [HEADROOM]
//
// With HEADROOM the limit is lowered once the server runs, to the descriptors then open plus
// HEADROOM, so that players soon take the last ones.

#include "media/AsfEncoder.h"
#include "media/MmshServer.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

int main(int argc, char** argv) {
    // A peer that goes while it is written to ends its own connection, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 4 && argc != 5)
        return 2;
    ::close_range(3, ~0U, 0); // nothing of the test's own: the descriptors counted are the server's
    const rlimit limit{static_cast<rlim_t>(std::atoi(argv[2])),
                       static_cast<rlim_t>(std::atoi(argv[2]))};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 3;
    platform::media::MmshServerOptions options;
    options.port = static_cast<unsigned short>(std::atoi(argv[1]));
    // HALVIK_MMSH_MAX_USERS: the client limit (1000 when unset).
    const char* maxUsers = std::getenv("HALVIK_MMSH_MAX_USERS");
    options.maxUsers = maxUsers != nullptr ? static_cast<std::uint32_t>(std::atoi(maxUsers)) : 1000;
    options.bindAddress = "127.0.0.1";
    platform::media::MmshServer sink(options, nullptr, nullptr);
    platform::media::AsfEncoderOutput output;
    output.header = [&](std::string header) { sink.SetHeader(std::move(header)); };
    output.packet = [&](std::string packet, bool key) { sink.PushPacket(std::move(packet), key); };
    platform::media::AsfEncoder encoder(platform::media::SystemProfile(21), output);
    if (argc == 5) {
        const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator());
        const auto lowered = static_cast<rlim_t>(open + std::atoi(argv[4]));
        const rlimit fewer{lowered, lowered};
        if (::setrlimit(RLIMIT_NOFILE, &fewer) != 0)
            return 3;
    }
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[3])));
    return 0;
}
