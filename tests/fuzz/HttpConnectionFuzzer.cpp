// One connection's state machine on a loop moved by hand, over a socket pair: the input is a
// script of what the client does. Its first byte picks plain or TLS (a server that speaks TLS,
// met with whatever the script sends) and how little the server's socket may hold, so writes
// meet EAGAIN; then each step is an opcode and its operand:
//   send the next n bytes (any segmentation), read up to n*256 bytes of answers, end sending
//   (FIN), reset and stop, let the loop run, or answer a request that waits for a worker.
// Requests are answered at once with a short page, with a file streamed from disk, or later;
// heads are refused as the listener refuses them. Whatever happens, the connection must end
// once the client is gone, and nothing it did may be touched after that.
#include "web/HttpConnection.h"
#include "web/HttpAnswer.h"
#include "web/IoLoop.h"
#include "web/RequestFraming.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace platform::web;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// A file for the answers that stream one.
int SharedFile() {
    static const int file = [] {
        const int fd = ::memfd_create("answer", MFD_CLOEXEC);
        const std::string bytes(200 * 1024, 'f');
        Require(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
        return fd;
    }();
    return file;
}

// A self-signed certificate and its key made once, in memory.
const TlsServerContext& Tls() {
    static const std::unique_ptr<TlsServerContext> context = [] {
        gnutls_x509_privkey_t key;
        gnutls_x509_crt_t certificate;
        gnutls_x509_privkey_init(&key);
        gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
        gnutls_x509_crt_init(&certificate);
        gnutls_x509_crt_set_version(certificate, 3);
        const unsigned char serial = 1;
        gnutls_x509_crt_set_serial(certificate, &serial, 1);
        gnutls_x509_crt_set_activation_time(certificate, std::time(nullptr) - 3600);
        gnutls_x509_crt_set_expiration_time(certificate, std::time(nullptr) + 86400);
        gnutls_x509_crt_set_dn_by_oid(certificate, GNUTLS_OID_X520_COMMON_NAME, 0, "127.0.0.1", 9);
        gnutls_x509_crt_set_key(certificate, key);
        gnutls_x509_crt_sign2(certificate, certificate, key, GNUTLS_DIG_SHA256, 0);
        gnutls_datum_t keyPem{}, certificatePem{};
        gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &keyPem);
        gnutls_x509_crt_export2(certificate, GNUTLS_X509_FMT_PEM, &certificatePem);
        const std::string keyText(reinterpret_cast<char*>(keyPem.data), keyPem.size);
        const std::string certificateText(reinterpret_cast<char*>(certificatePem.data), certificatePem.size);
        gnutls_free(keyPem.data);
        gnutls_free(certificatePem.data);
        gnutls_x509_crt_deinit(certificate);
        gnutls_x509_privkey_deinit(key);
        char folder[] = "/tmp/fuzz-tls-XXXXXX";
        Require(::mkdtemp(folder) != nullptr);
        const std::string base(folder);
        const auto write = [](const std::string& path, const std::string& text) {
            std::FILE* file = std::fopen(path.c_str(), "w");
            Require(file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size());
            std::fclose(file);
        };
        write(base + "/cert.pem", certificateText);
        write(base + "/key.pem", keyText);
        const TlsCredentials credentials(TlsFiles{base + "/cert.pem", base + "/key.pem", {}, ""});
        ::unlink((base + "/cert.pem").c_str());
        ::unlink((base + "/key.pem").c_str());
        ::rmdir(folder);
        return std::make_unique<TlsServerContext>(credentials);
    }();
    return *context;
}

class Handler final : public HttpConnection::Handler {
public:
    std::optional<WebResponse> OnHead(HttpConnection&, const RequestHead& head, bool, bool& keepBody) override {
        if (auto refusal = RefuseHead(head))
            return refusal;
        keepBody = head.method == "POST";
        return std::nullopt;
    }
    std::optional<WebResponse> OnRequest(HttpConnection& connection, HttpRequest& request) override {
        const char kind = request.target.empty() ? '/' : request.target.back();
        if (kind == 'w') {
            waiting = &connection;  // a worker's answer, later
            return std::nullopt;
        }
        if (kind == 'f') {
            WebResponse file;
            file.file = platform::files::FileDescriptor(::dup(SharedFile()));
            file.fileSize = 200 * 1024;
            return file;
        }
        return MessagePage(200, "ok", request.body.substr(0, 64));
    }
    std::shared_ptr<const KeptAnswer> Kept(WebResponse&) override { return nullptr; }
    void OnClosed(HttpConnection& connection) override {
        Require(!closed);  // once only
        closed = true;
        if (waiting == &connection)
            waiting = nullptr;
    }

    HttpConnection* waiting = nullptr;
    bool closed = false;
};

void Turns(IoLoop& loop, int count) {
    for (int i = 0; i < count; ++i)
        loop.Turn(std::chrono::milliseconds(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As in every program: a peer that went fails the write, not the process.
    static const bool ignoresBrokenPipe = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    Require(ignoresBrokenPipe);
    if (size < 1)
        return 0;
    const bool tls = (data[0] & 1) != 0;
    const int serverBuffer = 4096 << ((data[0] >> 1) & 7);
    if (tls)
        Tls();  // made before the loop, once
    IoLoop loop;
    Handler handler;
    int ends[2];
    Require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0);
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &serverBuffer, sizeof serverBuffer);
    platform::files::FileDescriptor client(ends[1]);
    const int serverSocket = ends[0];
    auto made = std::make_unique<HttpConnection>(loop, handler, platform::files::FileDescriptor(serverSocket),
                                                 "10.0.0.1", tls ? &Tls() : nullptr);
    auto* connection = static_cast<HttpConnection*>(loop.Adopt(serverSocket, std::move(made)));
    Require(connection != nullptr);
    connection->Start();

    std::size_t at = 1;
    bool gone = false;
    char scratch[64 * 1024];
    while (at + 1 < size && !gone) {
        const std::uint8_t op = data[at] % 6;
        const std::size_t operand = data[at + 1];
        at += 2;
        switch (op) {
        case 0: {  // send the next bytes
            const std::size_t length = std::min<std::size_t>(operand + 1, size - at);
            const ssize_t sent = ::send(client.get(), data + at, length, MSG_NOSIGNAL);
            at += length;
            (void)sent;  // a full socket drops them, as a client that gives up would
            break;
        }
        case 1:  // read answers
            (void)::recv(client.get(), scratch, std::min<std::size_t>((operand + 1) * 256, sizeof scratch), 0);
            break;
        case 2:
            ::shutdown(client.get(), SHUT_WR);
            break;
        case 3: {  // reset and go
            const linger now{1, 0};
            ::setsockopt(client.get(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            client.Close();
            gone = true;
            break;
        }
        case 4:
            Turns(loop, 1 + operand % 4);
            break;
        case 5:
            if (handler.waiting != nullptr) {
                HttpConnection* waiting = handler.waiting;
                handler.waiting = nullptr;
                waiting->Resume(operand % 2 == 0 ? MessagePage(200, "later", "done")
                                                 : MessagePage(503, "busy", "try again"));
            }
            break;
        }
        Turns(loop, 1);
    }
    // The client goes; a request still with its worker gets its answer, as the listener's
    // workers finish theirs before the loops stop.
    client.Close();
    for (int round = 0; round < 64 && !handler.closed; ++round) {
        if (handler.waiting != nullptr) {
            HttpConnection* waiting = handler.waiting;
            handler.waiting = nullptr;
            waiting->Resume(MessagePage(200, "late", "done"));
        }
        Turns(loop, 1);
    }
    // A lingering end waits for its time, which this run does not: ended by hand then.
    if (!handler.closed)
        connection->End();
    Turns(loop, 1);
    Require(handler.closed);
    return 0;
}
