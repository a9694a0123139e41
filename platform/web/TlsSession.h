#pragma once
// TLS for the HTTPS listener, over non-blocking sockets: the server's certificate and the
// versions and suites it allows, made once per listener, and one session per connection.

#include "web/TlsCredentials.h"

#include <cstddef>
#include <sys/types.h>

struct gnutls_certificate_credentials_st;
struct gnutls_priority_st;
struct gnutls_session_int;

namespace platform::web {

class TlsServerContext {
public:
    // Throws std::runtime_error with GnuTLS's text when the credentials cannot be used.
    explicit TlsServerContext(const TlsCredentials& credentials);
    ~TlsServerContext();
    TlsServerContext(const TlsServerContext&) = delete;
    TlsServerContext& operator=(const TlsServerContext&) = delete;

private:
    friend class TlsSession;
    gnutls_certificate_credentials_st* certificate_ = nullptr;
    gnutls_priority_st* priorities_ = nullptr;
};

class TlsSession {
public:
    // What a call came to: done (or bytes moved), wait for the socket, or the session is over.
    static constexpr ssize_t kWait = -1;
    static constexpr ssize_t kFailed = -2;

    // Throws std::runtime_error when no session can be made.
    TlsSession(const TlsServerContext& context, int socket);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // 1 when the handshake is complete, kWait or kFailed.
    ssize_t Handshake() noexcept;
    // Bytes read (0 at the peer's end), kWait or kFailed.
    ssize_t Read(char* into, std::size_t size) noexcept;
    // Bytes written, kWait or kFailed. After kWait the same bytes must be offered again.
    ssize_t Write(const char* bytes, std::size_t size) noexcept;
    // Says that nothing more will be written; the peer may still send.
    void EndWriting() noexcept;

private:
    gnutls_session_int* session_ = nullptr;
};

} // namespace platform::web
