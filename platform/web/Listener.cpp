#include "web/Listener.h"

#include "web/WorkerPool.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>

namespace platform::web {

namespace {

std::string OpenSslError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + ": " + text;
}

int PasswordCallback(char* buffer, int size, int, void* userdata) {
    const auto* password = static_cast<const std::string*>(userdata);
    const int length = static_cast<int>(std::min<std::size_t>(password->size(), size));
    std::memcpy(buffer, password->data(), length);
    return length;
}

// Loads certificate, optional root and key into `ctx`; returns an error text or empty.
std::string SetUpTls(SSL_CTX& ctx, const TlsFiles& files) {
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(&ctx, files.certificate.c_str()) != 1)
        return OpenSslError("certificate " + files.certificate.string());
    std::error_code ec;
    if (!files.root.empty() && std::filesystem::exists(files.root, ec)) {
        FILE* file = std::fopen(files.root.c_str(), "r");
        X509* root = file != nullptr ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
        if (file != nullptr)
            std::fclose(file);
        if (root == nullptr)
            return OpenSslError("root certificate " + files.root.string());
        if (SSL_CTX_add_extra_chain_cert(&ctx, root) != 1) {  // takes ownership on success
            X509_free(root);
            return OpenSslError("root certificate " + files.root.string());
        }
    }
    std::string password = files.keyPassword;
    SSL_CTX_set_default_passwd_cb(&ctx, PasswordCallback);
    SSL_CTX_set_default_passwd_cb_userdata(&ctx, &password);
    const bool keyLoaded =
        SSL_CTX_use_PrivateKey_file(&ctx, files.privateKey.c_str(), SSL_FILETYPE_PEM) == 1;
    SSL_CTX_set_default_passwd_cb_userdata(&ctx, nullptr);
    if (!keyLoaded)
        return OpenSslError("private key " + files.privateKey.string());
    if (SSL_CTX_check_private_key(&ctx) != 1)
        return OpenSslError("private key does not match the certificate");
    return {};
}

WebRequest ToWebRequest(const httplib::Request& request, bool https) {
    WebRequest out;
    out.method = request.method;
    const auto query = request.target.find('?');
    out.path = httplib::detail::decode_url(request.target.substr(0, query), false);
    out.remoteAddress = request.remote_addr;
    out.https = https;
    out.userAgent = request.get_header_value("User-Agent");
    out.accept = request.get_header_value("Accept");
    out.cookie = request.get_header_value("Cookie");
    if (request.method != "POST")
        return out;
    const std::string type = request.get_header_value("Content-Type");
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
        httplib::Params params;
        httplib::detail::parse_query_text(request.body, params);
        out.fields.insert(params.begin(), params.end());
    } else if (type.rfind("multipart/form-data", 0) == 0) {
        for (const auto& [name, part] : request.files)
            out.fields.emplace(name, part.content);
    }
    return out;
}

} // namespace

std::unique_ptr<Listener> Listener::Http(Dispatcher& dispatcher, const ListenerOptions& options) {
    return std::unique_ptr<Listener>(
        new Listener(std::make_unique<httplib::Server>(), dispatcher, options, false));
}

std::unique_ptr<Listener> Listener::Https(Dispatcher& dispatcher, const ListenerOptions& options,
                                          const TlsFiles& files) {
    std::string error;
    auto server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
        error = SetUpTls(ctx, files);
        return error.empty();
    });
    if (!server->is_valid())
        throw std::runtime_error(error.empty() ? OpenSslError("TLS context") : error);
    return std::unique_ptr<Listener>(new Listener(std::move(server), dispatcher, options, true));
}

Listener::Listener(std::unique_ptr<httplib::Server> server, Dispatcher& dispatcher,
                   const ListenerOptions& options, bool https)
    : server_(std::move(server)), dispatcher_(dispatcher), https_(https) {
    const std::size_t workers = options.workers;
    const std::size_t queued = options.maxQueuedConnections;
    server_->new_task_queue = [workers, queued] { return new WorkerPool(workers, queued); };
    server_->set_address_family(AF_INET);
    // Address reuse only: with port reuse a second server could bind a port in use and
    // share its connections instead of reporting the failure.
    server_->set_socket_options([this](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        socket_ = socket;
    });
    // Headers and body leave in separate writes; without this, Nagle holds the body back
    // until the client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_timeout(options.keepAliveSeconds);
    server_->set_keep_alive_max_count(options.keepAliveMaxRequests);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    server_->set_payload_max_length(options.maxBodyBytes);
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        WebResponse out = dispatcher_.Handle(ToWebRequest(request, https_));
        response.status = out.status;
        for (auto& [name, value] : out.headers)
            response.set_header(name, value);
        response.set_header("Content-Type", out.contentType);
        response.body = std::move(out.body);
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                      std::exception_ptr) {
        response.status = 500;
        response.set_content("Internal server error", "text/plain");
    });
}

Listener::~Listener() {
    Stop();
}

int Listener::Start(const std::string& host, int port) {
    int bound = port;
    if (port == 0) {
        bound = server_->bind_to_any_port(host);
        if (bound < 0)
            throw std::runtime_error("cannot bind " + host + ": " + std::strerror(errno));
    } else if (!server_->bind_to_port(host, port)) {
        throw std::runtime_error("cannot bind " + host + ":" + std::to_string(port) + ": " +
                                 std::strerror(errno));
    }
    // The library listens with a backlog of 5; connections that rotate under load would
    // overflow it and wait for SYN retries. Listening again only raises the backlog.
    if (socket_ >= 0)
        ::listen(socket_, SOMAXCONN);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return bound;
}

void Listener::Stop() {
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

} // namespace platform::web
