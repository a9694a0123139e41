/*
 * Wraps GnuTLS for the HTTPS listener. TlsServerContext loads the PEM chain and key from
 * TlsCredentials and parses the priority string once, and each TlsSession uses both for one
 * non-blocking socket. Sessions are given the context's credentials, which GnuTLS does not copy,
 * so the context must outlive them. Handshake, Read and Write turn GnuTLS return codes into byte
 * counts, kWait or kFailed, so the caller's event loop never handles GnuTLS codes.
 */
#include "web/TlsSession.h"

#include <gnutls/gnutls.h>

#include <stdexcept>
#include <string>

namespace platform::web {

namespace {

// TLS 1.2 only with forward-secret key exchange (ECDHE, DHE) and AEAD ciphers, and TLS 1.3
// with what it offers; static-RSA key exchange, CBC suites and older versions are refused.
constexpr const char* kTlsPriorities =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-RSA:-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:"
    "+CHACHA20-POLY1305:-MAC-ALL:+AEAD:%SERVER_PRECEDENCE";

// Any negative GnuTLS code becomes a runtime_error carrying GnuTLS's text; zero and positive codes
// pass.
void Check(int code, const char* what) {
    if (code < 0)
        throw std::runtime_error(std::string(what) + ": " + gnutls_strerror(code));
}

// Byte counts pass through unchanged. AGAIN and INTERRUPTED mean the call can be repeated once the
// socket is ready. Every other negative code ends the session.
ssize_t Outcome(ssize_t code) noexcept {
    if (code >= 0)
        return code;
    if (code == GNUTLS_E_AGAIN || code == GNUTLS_E_INTERRUPTED)
        return TlsSession::kWait;
    return TlsSession::kFailed;
}

} // namespace

TlsServerContext::TlsServerContext(const TlsCredentials& credentials) {
    Check(gnutls_certificate_allocate_credentials(&certificate_), "cannot make TLS credentials");
    const auto& chain = credentials.CertificateChainPem();
    const auto& key = credentials.PrivateKeyPem();
    // gnutls_datum_t takes a non-const pointer, but the PEM is only read here; the strings stay
    // owned by `credentials`.
    const gnutls_datum_t chainDatum{reinterpret_cast<unsigned char*>(const_cast<char*>(chain.data())),
                                    static_cast<unsigned>(chain.size())};
    const gnutls_datum_t keyDatum{reinterpret_cast<unsigned char*>(const_cast<char*>(key.data())),
                                  static_cast<unsigned>(key.size())};
    try {
        Check(gnutls_certificate_set_x509_key_mem(certificate_, &chainDatum, &keyDatum, GNUTLS_X509_FMT_PEM),
              "the certificate and key cannot be used");
        Check(gnutls_priority_init(&priorities_, kTlsPriorities, nullptr), "the TLS settings cannot be used");
    } catch (...) {
        gnutls_certificate_free_credentials(certificate_);
        throw;
    }
}

TlsServerContext::~TlsServerContext() {
    gnutls_priority_deinit(priorities_);
    gnutls_certificate_free_credentials(certificate_);
}

TlsSession::TlsSession(const TlsServerContext& context, int socket) {
    // NONBLOCK makes calls return AGAIN instead of blocking. NO_SIGNAL keeps sends on a closed
    // socket from raising SIGPIPE.
    Check(gnutls_init(&session_, GNUTLS_SERVER | GNUTLS_NONBLOCK | GNUTLS_NO_SIGNAL), "cannot start TLS");
    try {
        Check(gnutls_priority_set(session_, context.priorities_), "cannot set the TLS settings");
        Check(gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, context.certificate_),
              "cannot set the certificate");
    } catch (...) {
        gnutls_deinit(session_);
        throw;
    }
    // Clients are never asked for a certificate.
    gnutls_certificate_server_set_request(session_, GNUTLS_CERT_IGNORE);
    // GnuTLS reads and writes this descriptor directly; closing it stays with the caller.
    gnutls_transport_set_int(session_, socket);
}

TlsSession::~TlsSession() {
    gnutls_deinit(session_);
}

// AGAIN returns to the event loop. INTERRUPTED and non-fatal codes retry at once. For example, two
// non-fatal codes followed by success return 1 from this single call.
ssize_t TlsSession::Handshake() noexcept {
    // A warning alert is not the end: the handshake goes on at once, a few times at most.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int code = gnutls_handshake(session_);
        if (code == GNUTLS_E_SUCCESS)
            return 1;
        if (code == GNUTLS_E_AGAIN)
            return kWait;
        if (code != GNUTLS_E_INTERRUPTED && gnutls_error_is_fatal(code) != 0)
            return kFailed;
    }
    // Eight non-fatal codes in a row count as failure, so the loop always ends.
    return kFailed;
}

ssize_t TlsSession::Read(char* into, std::size_t size) noexcept {
    const ssize_t code = gnutls_record_recv(session_, into, size);
    // A peer that ends without its close notice has ended all the same.
    if (code == GNUTLS_E_PREMATURE_TERMINATION)
        return 0;
    return Outcome(code);
}

ssize_t TlsSession::Write(const char* bytes, std::size_t size) noexcept {
    return Outcome(gnutls_record_send(session_, bytes, size));
}

void TlsSession::EndWriting() noexcept {
    // Sends the close notice without waiting for the peer's; the result is not looked at.
    gnutls_bye(session_, GNUTLS_SHUT_WR);
}

} // namespace platform::web
