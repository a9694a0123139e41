/*
 * Drives a loopback TCP connection byte by byte for HTTP tests. The constructor connects from a
 * chosen local address, and StartTls may then put a GnuTLS client session on the same socket; Send
 * and ReadSocket go through that session when it exists and straight to the socket otherwise. Fill
 * polls up to a deadline and appends what arrives to buffer_. Read cuts one answer off the front
 * of buffer_, leaving pipelined bytes for the next call. Once Fill sees the server's end it sets
 * ended_ (and reset_ on failure), and every later Fill returns false at once.
 */
#include "RawHttp.h"

#include "text/CaseFold.h"

#include <gnutls/gnutls.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <thread>

namespace demo {

namespace {

using Steady = std::chrono::steady_clock;

// A passed deadline gives 0, so poll returns at once; a negative timeout would make it wait
// forever.
int MillisecondsUntil(Steady::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// A missing or non-numeric header leaves `length` at 0 because from_chars then writes nothing.
// Only leading digits count, so "12x" gives 12.
std::size_t ContentLength(const RawAnswer& answer) {
    const std::string text = answer.Header("Content-Length");
    std::size_t length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return length;
}

// Status 0, from a status line Read could not parse, also counts as bodiless.
bool HasNoBody(int status) {
    return status < 200 || status == 204 || status == 304;
}

} // namespace

// A TLS client session over the connection's socket, with credentials that check nothing.
class RawConnection::Tls {
public:
    // The socket is borrowed, not owned: Close frees this session before closing the descriptor.
    explicit Tls(int socket) {
        gnutls_certificate_allocate_credentials(&credentials_);
        gnutls_init(&session_, GNUTLS_CLIENT);
        gnutls_set_default_priority(session_);
        gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, credentials_);
        gnutls_transport_set_int(session_, socket);
    }
    ~Tls() {
        gnutls_deinit(session_);
        gnutls_certificate_free_credentials(credentials_);
    }
    Tls(const Tls&) = delete;
    Tls& operator=(const Tls&) = delete;

    // Retries only on non-fatal codes, such as GNUTLS_E_AGAIN, and stops at success or the first
    // fatal error.
    bool Handshake() {
        int code;
        do
            code = gnutls_handshake(session_);
        while (code < 0 && gnutls_error_is_fatal(code) == 0);
        return code == GNUTLS_E_SUCCESS;
    }
    gnutls_session_t Session() const noexcept { return session_; }

private:
    gnutls_certificate_credentials_t credentials_ = nullptr;
    gnutls_session_t session_ = nullptr;
};

// The status line is skipped so it never matches, and the first matching header line wins. Only
// leading spaces are cut: "Content-Length:  12" gives "12". The trailing empty line has no colon
// and is passed over.
std::string RawAnswer::Header(std::string_view name) const {
    std::string_view rest(head);
    rest.remove_prefix(std::min(rest.size(), rest.find("\r\n") + 2));  // the status line
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !platform::text::EqualsIgnoreCase(line.substr(0, colon), name))
            continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        return std::string(value);
    }
    return {};
}

// Any failure leaves fd_ at -1, so Connected() reports it and later calls fail instead of
// throwing. SO_RCVBUF is set before connect because the receive window is agreed during the
// handshake.
RawConnection::RawConnection(int port, const std::string& from, int receiveBuffer) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (receiveBuffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
        Close();
}

RawConnection::~RawConnection() {
    Close();
}

bool RawConnection::StartTls() {
    if (fd_ < 0)
        return false;
    tls_ = std::make_unique<Tls>(fd_);
    return tls_->Handshake();
}

void RawConnection::Close() {
    tls_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void RawConnection::Reset() {
    if (fd_ < 0)
        return;
    tls_.reset();
    // Zero linger makes the close that follows send a reset instead of an orderly end.
    const linger now{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    Close();
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (tls_) {
            const ssize_t sent = gnutls_record_send(tls_->Session(), bytes.data(), bytes.size());
            if (sent == GNUTLS_E_AGAIN || sent == GNUTLS_E_INTERRUPTED)
                continue;
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        // MSG_NOSIGNAL makes a write to a connection the server has closed return an error instead
        // of raising SIGPIPE in the test process.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

long RawConnection::ReadSocket(char* into, std::size_t size) {
    if (!tls_) {
        ssize_t got;
        do
            got = ::recv(fd_, into, size, 0);
        while (got < 0 && errno == EINTR);
        return got;
    }
    for (;;) {
        const ssize_t got = gnutls_record_recv(tls_->Session(), into, size);
        if (got >= 0)
            return got;
        // The server's end without a close notice counts as an orderly end, not a reset.
        if (got == GNUTLS_E_PREMATURE_TERMINATION)
            return 0;  // the server's end without its close notice
        if (gnutls_error_is_fatal(static_cast<int>(got)) != 0)
            return -1;
    }
}

bool RawConnection::Fill(Steady::time_point deadline) {
    if (ended_ || fd_ < 0)
        return false;
    // Records GnuTLS has already decrypted do not wake poll, so poll is skipped while some are
    // pending.
    if (!tls_ || gnutls_record_check_pending(tls_->Session()) == 0) {
        pollfd ready{fd_, POLLIN, 0};
        int polled;
        do
            polled = ::poll(&ready, 1, MillisecondsUntil(deadline));
        while (polled < 0 && errno == EINTR);
        if (polled <= 0)
            return false;
    }
    char bytes[64 * 1024];
    const long got = ReadSocket(bytes, sizeof bytes);
    if (got <= 0) {
        ended_ = true;
        reset_ = got < 0;
        return false;
    }
    buffer_.append(bytes, static_cast<std::size_t>(got));
    return true;
}

bool RawConnection::Receive(Duration patience) {
    return Fill(Steady::now() + patience);
}

std::optional<RawAnswer> RawConnection::Read(bool bodiless, Duration patience) {
    const auto deadline = Steady::now() + patience;
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
        if (!Fill(deadline))
            return std::nullopt;
    RawAnswer answer;
    answer.head = buffer_.substr(0, headEnd + 4);
    // Only an "HTTP/1.1 " line gives a status; then bytes 9–11 hold it, e.g. "HTTP/1.1 204 No
    // Content" gives 204.
    if (answer.head.rfind("HTTP/1.1 ", 0) == 0)
        std::from_chars(answer.head.data() + 9, answer.head.data() + 12, answer.status);
    const std::size_t length = bodiless || HasNoBody(answer.status) ? 0 : ContentLength(answer);
    while (buffer_.size() < answer.head.size() + length)
        if (!Fill(deadline))
            return std::nullopt;
    answer.body = buffer_.substr(answer.head.size(), length);
    // Erases only this answer, so bytes of a pipelined next answer wait in buffer_. A failed Read
    // erases nothing, and Pending() still shows the partial answer.
    buffer_.erase(0, answer.head.size() + length);
    return answer;
}

bool RawConnection::EndsWithin(Duration patience, std::string* extra) {
    const auto deadline = Steady::now() + patience;
    // Reads until the end or the deadline, so `extra` gets everything sent and not yet taken by
    // Read.
    while (!ended_ && Fill(deadline)) {
    }
    if (extra != nullptr)
        *extra = buffer_;
    return ended_;
}

bool RawConnection::EndedByNow() {
    // A deadline of now gives poll a timeout of 0, which still drains bytes already queued before
    // deciding.
    while (!ended_ && Fill(Steady::now())) {
    }
    return ended_;
}

std::string RawRequestHead(std::string_view method, std::string_view target, std::string_view extra,
                           std::string_view version) {
    std::string head;
    head.append(method).append(" ").append(target).append(" ").append(version).append("\r\n");
    head += "Host: 127.0.0.1\r\n";
    head.append(extra);
    head += "\r\n";
    return head;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    const auto deadline = Steady::now() + patience;
    // `done` is checked before the deadline, so a condition already true returns true even with
    // zero patience.
    while (!done()) {
        if (Steady::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace demo
