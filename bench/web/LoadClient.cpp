/*
 * Drives HTTP load from one epoll loop per worker thread: RunLoad spreads connections round robin
 * over threads and source addresses, and each Worker opens its connections, then reacts to
 * readiness until the shared deadline. For each connection, Begin resets the answer state and
 * writes the request, and Write resumes partial sends on EPOLLOUT. Read gathers bytes until
 * ParseHead knows the answer's length, then Finish or FinishConversationStep records the latency
 * and either sends the next request or reopens the socket. Each Worker keeps its own latencies and
 * counters, which RunLoad merges after all threads have joined.
 */
#include "LoadClient.h"

#include "Cores.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <strings.h>
#include <thread>
#include <time.h>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// One socket's progress through its current request and answer. Open reuses the struct for each
// new socket, so its index in connections_ stays its epoll key.
struct Connection {
    int fd = -1;
    int number = 0;                      // in the whole plan, for its conversation
    // Host-order IPv4 address the socket binds to before connecting.
    std::uint32_t source = 0;
    std::string request;                 // the request being sent (a conversation's own)
    std::size_t sent = 0;                // bytes of the request written
    std::string in;                      // what has arrived of the current answer
    std::size_t expected = 0;            // head + body, once the head is read
    bool closeAfter = false;             // the answer said "Connection: close"
    // Begin resets this only on a new round, so a conversation's latency covers all of its
    // requests.
    Clock::time_point started;
};

// The value of header `name` in `head`, or empty.
std::string HeaderOf(const std::string& head, const char* name) {
    const std::size_t length = std::strlen(name);
    // Starting at the first CRLF skips the status line. Each later line is matched
    // case-insensitively against `name` followed directly by a colon, so "content-length: 42"
    // matches "Content-Length" and gives "42".
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        const std::size_t line = at + 2;
        if (head.size() >= line + length + 1 && ::strncasecmp(head.data() + line, name, length) == 0 &&
            head[line + length] == ':') {
            std::size_t value = line + length + 1;
            // Spaces after the colon are skipped, and the value runs to the line's CRLF.
            while (value < head.size() && head[value] == ' ')
                ++value;
            return head.substr(value, head.find("\r\n", value) - value);
        }
    }
    return {};
}

// Owns one thread's connections and one epoll instance; all of its work runs on the thread that
// calls Run.
class Worker {
public:
    Worker(const LoadPlan& plan, const std::vector<std::pair<int, std::uint32_t>>& sources)
        : plan_(plan), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
        // The fixed GET used when the plan has no conversation, built once for all of this
        // worker's connections.
        request_ = "GET " + plan.target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(plan.port) +
                   "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/120.0 Safari/537.36\r\nAccept: */*\r\n\r\n";
        // Sized once here and never resized, so the indices Open hands to epoll stay valid.
        connections_.resize(sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            connections_[i].number = sources[i].first;
            connections_[i].source = sources[i].second;
        }
    }
    ~Worker() {
        for (auto& c : connections_)
            if (c.fd >= 0)
                ::close(c.fd);
        ::close(epoll_);
    }

    void Run(Clock::time_point end) {
        // Thread CPU time rather than wall time, so ClientBusy can tell how much of the cores the
        // client itself used.
        timespec cpuStart{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
        RunUntil(end);
        timespec cpuEnd{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
        cpuSeconds = (cpuEnd.tv_sec - cpuStart.tv_sec) + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    }

    std::vector<double> latencies;
    std::uint64_t failures = 0;
    std::size_t bodyBytes = 0;
    double cpuSeconds = 0;

private:
    void RunUntil(Clock::time_point end) {
        for (auto& c : connections_)
            Open(c);
        epoll_event events[64];
        while (Clock::now() < end) {
            // The 50 ms timeout lets the loop see the deadline even when no socket is ready.
            // Answers still in flight at the deadline are neither timed nor counted as failures.
            const int ready = ::epoll_wait(epoll_, events, 64, 50);
            for (int i = 0; i < ready; ++i) {
                // data.u32 holds the connection's index, set in Open.
                auto& c = connections_[events[i].data.u32];
                if (events[i].events & EPOLLOUT)
                    Write(c);
                // Hang-ups and errors go to Read, whose recv sees the end or the error and reopens
                // the connection.
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                    Read(c);
            }
        }
    }

    // Replaces the socket with a fresh nonblocking one from the source address and sends the first
    // request. The old socket leaves epoll before it is closed.
    void Open(Connection& c) {
        if (c.fd >= 0) {
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
            ::close(c.fd);
        }
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Binding with port 0 lets the kernel pick the port, so connections come from their own
        // loopback addresses, such as 127.0.0.2.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(c.source);
        ::bind(c.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(plan_.port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(c.fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
        // A nonblocking connect is usually still in progress here. The first Write then sends
        // nothing, and the request goes out on the EPOLLOUT edge that marks the connection as up.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLET;  // edges: a writable socket would wake the loop forever
        event.data.u32 = static_cast<std::uint32_t>(&c - connections_.data());
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
        if (plan_.conversation) {
            // A new connection starts its conversation again.
            const auto first = plan_.conversation(c.number, {});
            c.request = first ? first->request : std::string();
        }
        Begin(c, true);
    }

    // Sends the next request; `newRound` restarts the round's clock.
    void Begin(Connection& c, bool newRound) {
        // Clears the answer state so that Read parses the next answer from scratch.
        c.sent = 0;
        c.in.clear();
        c.expected = 0;
        c.closeAfter = false;
        if (newRound)
            c.started = Clock::now();
        Write(c);
    }

    const std::string& RequestOf(const Connection& c) const {
        return plan_.conversation ? c.request : request_;
    }

    void Write(Connection& c) {
        const std::string& request = RequestOf(c);
        // c.sent lets a later EPOLLOUT resume where a full socket stopped.
        while (c.sent < request.size()) {
            const ssize_t n = ::send(c.fd, request.data() + c.sent, request.size() - c.sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;  // not connected yet, or full: EPOLLOUT comes back
            c.sent += static_cast<std::size_t>(n);
        }
    }

    void Read(Connection& c) {
        char buffer[65536];
        // With edge-triggered epoll, each wake must drain the socket until EAGAIN, or bytes
        // already waiting would raise no new event.
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                // A connection the server ended between answers is opened again; one ended
                // inside an answer is a failure.
                failures += !c.in.empty();
                Open(c);
                return;
            }
            // EAGAIN: everything available has been read, and the next edge resumes.
            if (n < 0)
                return;
            c.in.append(buffer, static_cast<std::size_t>(n));
            // Until the head is known, each chunk retries ParseHead. A head that is unusable, or
            // never ends, counts as a failure and the connection is reopened.
            if (c.expected == 0 && !ParseHead(c)) {
                ++failures;
                Open(c);
                return;
            }
            // Once `in` holds the whole head and body, the answer is finished. For example, a
            // 100-byte head and a 2048-byte body give an expected total of 2152.
            if (c.expected != 0 && c.in.size() >= c.expected) {
                Finish(c);
                return;
            }
        }
    }

    // False when the head is complete and unusable.
    bool ParseHead(Connection& c) {
        // Without a blank line yet, the head is still arriving. Up to 64 KiB is waited for; beyond
        // that the answer is given up.
        const auto end = c.in.find("\r\n\r\n");
        if (end == std::string::npos)
            return c.in.size() < 65536;
        // The head keeps its last line's CRLF so that HeaderOf finds the end of every header line.
        // For example, a blank line at offset 100 and Content-Length 2048 give expected = 104 +
        // 2048.
        const std::string head = c.in.substr(0, end + 2);
        const std::string length = HeaderOf(head, "Content-Length");
        // An answer without Content-Length cannot be framed here and counts as a failure.
        if (length.empty())
            return false;
        c.expected = end + 4 + std::stoull(length);
        c.closeAfter = ::strcasecmp(HeaderOf(head, "Connection").c_str(), "close") == 0;
        return true;
    }

    void Finish(Connection& c) {
        if (plan_.conversation) {
            FinishConversationStep(c);
            return;
        }
        // Only a 200 status whose size matches expected exactly counts. Its latency is taken in
        // milliseconds from the round's start.
        const bool ok = c.in.compare(0, 12, "HTTP/1.1 200") == 0 && c.in.size() == c.expected;
        if (ok) {
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c.started).count());
            // The body length of this latest good answer: the total less the head and the blank
            // line.
            bodyBytes = c.expected - (c.in.find("\r\n\r\n") + 4);
        } else {
            ++failures;
        }
        // After "Connection: close" or a failed answer the socket is replaced. Otherwise the next
        // GET follows on the same keep-alive connection as a new round.
        if (c.closeAfter || !ok)
            Open(c);
        else
            Begin(c, true);
    }

    void FinishConversationStep(Connection& c) {
        // An answer whose size differs from expected fails without asking the conversation.
        // Otherwise the conversation sees the whole answer and names the next request.
        auto next = c.in.size() == c.expected ? plan_.conversation(c.number, c.in) : std::nullopt;
        if (!next) {
            ++failures;
            Open(c);
            return;
        }
        // Only steps that end a round are timed, so a postback and the page it leads to give one
        // latency, measured from the post's start.
        if (next->roundDone) {
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c.started).count());
            bodyBytes = c.expected - (c.in.find("\r\n\r\n") + 4);
        }
        c.request = std::move(next->request);
        // A closing server ends the conversation: Open asks for the first request again instead of
        // sending the one just given.
        if (c.closeAfter)
            Open(c);  // starts the conversation again
        else
            Begin(c, next->roundDone);
    }

    // A reference, so the plan must outlive the worker, as RunLoad's plan does.
    const LoadPlan& plan_;
    int epoll_;
    std::string request_;
    std::vector<Connection> connections_;
};

// Nearest rank without interpolation: q * size is truncated and clamped to the last index. For
// example, 200 samples at 0.99 give index 198, and no samples give 0.
double Quantile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, std::size_t(q * sorted.size()))];
}

} // namespace

LoadFigures RunLoad(const LoadPlan& plan) {
    // At least one thread, and never more threads than connections. For example, 50 connections
    // with 4 threads keep 4 threads, while 2 connections allow only 2.
    const int threads = std::max(1, std::min(plan.threads, plan.connections));
    std::vector<std::vector<std::pair<int, std::uint32_t>>> sources(threads);
    // Connection c goes to thread c % threads and to address c % list size. With 4 threads and 8
    // addresses, connection 5 runs on thread 1 from the sixth address. With no addresses, every
    // connection binds to 127.0.0.1.
    for (int c = 0; c < plan.connections; ++c) {
        const auto& list = plan.sourceAddresses;
        sources[c % threads].emplace_back(c, list.empty() ? INADDR_LOOPBACK : list[c % list.size()]);
    }
    std::vector<std::unique_ptr<Worker>> workers;
    // Every worker is built before any thread starts, and each sits on the heap, so the object a
    // thread uses stays where it is.
    for (int t = 0; t < threads; ++t)
        workers.push_back(std::make_unique<Worker>(plan, sources[t]));
    const auto began = Clock::now();
    // All workers share one deadline, fixed before their threads start.
    const auto end = began + plan.duration;
    std::vector<std::thread> running;
    for (auto& worker : workers)
        running.emplace_back([&worker, &plan, end] {
            // Each thread pins itself to the client cores before opening its connections.
            RunOn(plan.cores);
            worker->Run(end);
        });
    for (auto& thread : running)
        thread.join();
    // The rate is taken over the wall time until every thread has joined, which is at least the
    // planned duration.
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();

    LoadFigures figures;
    std::vector<double> all;
    for (auto& worker : workers) {
        all.insert(all.end(), worker->latencies.begin(), worker->latencies.end());
        figures.failures += worker->failures;
        figures.clientCpuSeconds += worker->cpuSeconds;
        // Each worker holds only its own latest body size, so the largest across workers is kept.
        figures.bodyBytes = std::max(figures.bodyBytes, worker->bodyBytes);
    }
    std::sort(all.begin(), all.end());
    figures.answers = all.size();
    figures.perSecond = all.size() / seconds;
    figures.seconds = seconds;
    figures.p50 = Quantile(all, 0.50);
    figures.p90 = Quantile(all, 0.90);
    figures.p99 = Quantile(all, 0.99);
    return figures;
}

} // namespace bench
