/*
 * Runs the two compared servers as child processes on loopback ports. It picks a free port, forks
 * our encoder-and-sink or launches cvlc, polls with a one-player reader until data flows, and
 * finally terminates and reaps each child.
 */
#include "StreamServers.h"

#include "FanoutReaders.h"

#include "media/AsfEncoder.h"
#include "media/MmshServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The packet size of our writer; VLC's muxer is told the same, or it would send fewer, larger
// packets for the same sound and so fewer writes per player.
constexpr int kPacketBytes = static_cast<int>(platform::media::AsfEncoder::kPacketSize);

// The child's argv points into its own copy of `arguments`, which lives until exec; stdout and
// stderr go to /dev/null, and a failed exec exits with 127.
pid_t Spawn(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

} // namespace

// Binding to port 0 makes the kernel choose a port, which getsockname reads back before the socket
// is closed.
unsigned short FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t size = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
    ::close(fd);
    return ntohs(where.sin_port);
}

pid_t StartOurServer(const std::filesystem::path& wav, unsigned short port, int maxUsers) {
    // The parent returns at once with the child's pid; the child never returns from here.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    platform::media::MmshServerOptions options;
    options.port = port;
    options.maxUsers = static_cast<std::uint32_t>(maxUsers);
    options.bindAddress = "127.0.0.1";
    platform::media::MmshServer sink(options, nullptr, nullptr);
    platform::media::AsfEncoderOutput output;
    output.header = [&](std::string header) { sink.SetHeader(std::move(header)); };
    output.packet = [&](std::string packet, bool key) { sink.PushPacket(std::move(packet), key); };
    platform::media::AsfEncoder writer(platform::media::SystemProfile(21), output);
    // The header and packet callbacks capture sink by reference, and the endless pause keeps this
    // frame, and so the sink, alive until a signal ends the process.
    writer.PlayFile(wav);
    for (;;)
        ::pause();
}

pid_t StartVlc(const std::filesystem::path& home, const std::filesystem::path& wav, unsigned short port,
               int seconds) {
    std::vector<std::string> command;
    // When running as root, the command is prefixed so that VLC runs as nobody.
    if (::geteuid() == 0)
        command = {"runuser", "-u", "nobody", "--"};
    const std::vector<std::string> vlc = {
        "env", "HOME=" + home.string(), "cvlc", "-I", "dummy", wav.string(),
        "--sout-asf-packet-size=" + std::to_string(kPacketBytes),
        "--sout", "#transcode{acodec=wma2,ab=128,channels=2,samplerate=44100}:std{access=mmsh,mux=asfh,dst=127.0.0.1:" +
                      std::to_string(port) + "}",
        "--run-time=" + std::to_string(seconds), "vlc://quit"};
    command.insert(command.end(), vlc.begin(), vlc.end());
    return Spawn(command);
}

bool VlcInstalled() { return std::system("command -v cvlc >/dev/null 2>&1") == 0; }

bool WaitForStream(unsigned short port, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each try is one reader with no settle and a 500 ms window, followed by a 200 ms pause,
        // so a try takes about 0.7 s.
        const auto results = RunReaders(port, 1, 0ms, 500ms);
        if (!results.empty() && results.front().dataChunks > 0)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    // The process gets about 5 s (100 × 50 ms) to exit after SIGTERM before SIGKILL and a blocking
    // wait.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}
