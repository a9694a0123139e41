/*
 * Runs an nginx master process as a child of the bench. The constructor writes a config into the
 * scratch folder, forks and execs nginx in the foreground, then polls the port until it accepts
 * connections; the destructor signals the master and reaps it. CPU use is read from /proc for the
 * master and its direct children.
 */
#include "Nginx.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

// A blocking connect to the loopback port; success means something is listening there.
bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    ::close(fd);
    return up;
}

void WriteConfig(const std::filesystem::path& file, const std::filesystem::path& root,
                 const std::filesystem::path& scratch, int port, int workers) {
    // Everything nginx writes (the pid file, the error log and every temp folder) goes under
    // scratch. Only .htm and .html are typed, so any other file is served as
    // application/octet-stream.
    const std::string s = scratch.string();
    std::ofstream(file) << "worker_processes " << workers << ";\n"
        << "pid " << s << "/nginx.pid;\n"
        << "error_log " << s << "/error.log warn;\n"
        << "events { worker_connections 4096; }\n"
        << "http {\n"
        << "  types { text/html htm html; }\n"
        << "  default_type application/octet-stream;\n"
        << "  access_log off;\n"
        << "  sendfile on; tcp_nopush on; tcp_nodelay on;\n"
        << "  keepalive_timeout 65; keepalive_requests 1000000;\n"
        << "  client_body_temp_path " << s << "/body; proxy_temp_path " << s << "/proxy;\n"
        << "  fastcgi_temp_path " << s << "/fastcgi; uwsgi_temp_path " << s << "/uwsgi;\n"
        << "  scgi_temp_path " << s << "/scgi;\n"
        << "  server { listen 127.0.0.1:" << port << "; root " << root.string() << "; }\n"
        << "}\n";
}

// User and system time of process `pid`, in seconds.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');  // the command name may hold spaces
    // An unreadable stat file yields empty text and so 0 seconds.
    if (close == std::string::npos)
        return 0;
    // Skipping ") " leaves the text starting at field 3, the state. The loop numbers fields from 3
    // and adds fields 14 and 15, the user and system times in clock ticks.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n == 14 || n == 15)
            ticks += std::stod(field);
    // For example, 250 ticks at 100 ticks per second give 2.5 seconds.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

} // namespace

double Nginx::CpuSeconds() const {
    double total = ProcessCpuSeconds(pid_);
    // This file lists the direct children of the master's main thread, and each child's CPU time
    // is added.
    std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    for (pid_t child = 0; children >> child;)
        total += ProcessCpuSeconds(child);
    return total;
}

// Returns the first executable in a fixed list of usual install paths, or nothing.
std::optional<std::filesystem::path> Nginx::Find() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
        if (::access(candidate, X_OK) == 0)
            return std::filesystem::path(candidate);
    return std::nullopt;
}

Nginx::Nginx(const std::filesystem::path& binary, const std::filesystem::path& root,
             const std::filesystem::path& scratch, int port, int workers) {
    std::filesystem::create_directories(scratch);
    const auto config = scratch / "nginx.conf";
    WriteConfig(config, root, scratch, port, workers);
    // -p makes scratch the prefix, and "daemon off" keeps the master as this very child, so
    // waitpid and kill reach it.
    pid_ = ::fork();
    // In the child only: if execl returns, the child exits with 127 at once, without running the
    // parent's cleanup.
    if (pid_ == 0) {
        ::execl(binary.c_str(), "nginx", "-q", "-p", scratch.c_str(), "-c", config.c_str(), "-g",
                "daemon off; master_process on;", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Polls up to 500 times at 20 ms, about ten seconds. A child that has already exited failed to
    // start; it is reaped here and pid_ is cleared.
    for (int tries = 0; tries < 500 && !Answers(port); ++tries) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("nginx did not start; see " + (scratch / "error.log").string());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A port that is still silent after all the tries means the start did not finish in time.
    if (!Answers(port))
        throw std::runtime_error("nginx did not listen on port " + std::to_string(port));
}

// A pid_ below 1 means there is no master to stop.
Nginx::~Nginx() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);  // fast shutdown: the master stops its workers
    ::waitpid(pid_, nullptr, 0);
}

} // namespace bench
