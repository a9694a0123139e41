#include "web/Listener.h"

#include "files/FileDescriptor.h"
#include "files/OpenFileLimit.h"
#include "web/BodyPace.h"
#include "web/ClosingAnswer.h"
#include "web/FormFields.h"
#include "web/ListenerLimits.h"
#include "web/RequestFraming.h"
#include "web/SecurityHeaders.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform::web {

namespace {

// TLS 1.2 only with forward-secret key exchange (ECDHE, DHE) and AEAD ciphers, and TLS 1.3
// with what it offers; static-RSA key exchange, CBC suites and older versions are refused.
constexpr const char* kTlsPriorities =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-RSA:-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:"
    "+CHACHA20-POLY1305:-MAC-ALL:+AEAD:%SERVER_PRECEDENCE";

// A connection's memory. The library reads a head into the first half of it and copies the
// Cookie line into the rest; a head that does not fit there is refused by the library itself,
// with an answer of its own that repeats its status line when the cookie is what overflowed.
// Four times our own limit leaves every head up to twice that limit to our single answer.
constexpr std::size_t kConnectionMemory = 2 * kMaxHeadBytes + 16 * 1024;

// One I/O thread per core the process may run on (the machine's count overstates it when the
// server is pinned to a few cores, and idle threads then split the connections' events).
unsigned IoThreads(unsigned configured) {
    if (configured > 0)
        return configured;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const unsigned usable = ::sched_getaffinity(0, sizeof cores, &cores) == 0
                                ? static_cast<unsigned>(CPU_COUNT(&cores))
                                : std::thread::hardware_concurrency();
    return std::clamp(usable, 1u, 8u);
}

ListenError SocketError(const std::string& what) {
    return ListenError(what + ": " + std::strerror(errno));
}

std::string HeaderValue(MHD_Connection& connection, const char* name) {
    const char* value = MHD_lookup_connection_value(&connection, MHD_HEADER_KIND, name);
    return value != nullptr ? value : "";
}

// Files up to this size are read and sent from memory.
constexpr std::uint64_t kSmallFileBytes = 64 * 1024;

void FreeBody(void* body) {
    delete static_cast<std::string*>(body);
}

void FreeFileBytes(void* bytes) {
    delete[] static_cast<char*>(bytes);
}

// A small file read whole into a buffer of its own (not cleared first: the read fills it), as
// the library's answer; null when the read comes short.
MHD_Response* SmallFileResponse(const WebResponse& response) {
    std::unique_ptr<char[]> bytes(new char[response.fileSize]);
    if (::pread(response.file.get(), bytes.get(), response.fileSize, 0) != static_cast<ssize_t>(response.fileSize))
        return nullptr;
    MHD_Response* out = MHD_create_response_from_buffer_with_free_callback_cls(response.fileSize, bytes.get(),
                                                                               FreeFileBytes, bytes.get());
    if (out != nullptr)
        bytes.release();  // the library's now
    return out;
}

// The library's answer carrying `response`'s body or file; null when it cannot be made.
MHD_Response* BodyResponse(WebResponse& response) {
    // A small file goes out in one write with its head, as one run of packets; a large one is
    // streamed from disk.
    if (response.file.valid() && response.fileSize <= kSmallFileBytes) {
        if (MHD_Response* out = SmallFileResponse(response)) {
            response.file.Close();
            return out;
        }
    }
    if (response.file.valid()) {
        const int fd = response.file.Release();
        MHD_Response* out = MHD_create_response_from_fd64(response.fileSize, fd);  // owns fd from here
        if (out == nullptr)
            ::close(fd);
        return out;
    }
    auto* body = new std::string(std::move(response.body));
    MHD_Response* out =
        MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(), FreeBody, body);
    if (out == nullptr)
        delete body;
    return out;
}

// The library's answer for `response`, with our headers; null when it cannot be made.
MHD_Response* ToLibraryResponse(WebResponse& response) {
    MHD_Response* out = BodyResponse(response);
    if (out == nullptr)
        return nullptr;
    for (const auto& [name, value] : response.headers)
        MHD_add_response_header(out, name.c_str(), value.c_str());
    MHD_add_response_header(out, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
    for (const auto& [name, value] : kSecurityHeaders)
        MHD_add_response_header(out, name, value);
    return out;
}

} // namespace

struct Listener::Connection : HeadDeadline::Watched {
    Connection(int socket, std::string address, std::optional<std::string> refusal)
        : Watched(socket), address(std::move(address)), refusal(std::move(refusal)) {}

    std::string address;                 // dotted IPv4
    std::optional<std::string> refusal;  // the access list's answer when it was accepted
    std::string target;                  // the current request's target, as sent
};

struct Listener::Request {
    ~Request() {
        if (answer != nullptr)
            MHD_destroy_response(answer);
    }
    std::string method;
    std::string contentType;
    bool keepBody = false;  // a POST, whose fields the page reads
    std::size_t bodyBytes = 0;
    std::chrono::steady_clock::time_point headArrived = std::chrono::steady_clock::now();
    std::string body;
    bool answered = false;            // an answer is queued; whatever still arrives is dropped
    // Our own answer went out while the body arrived: the rest is dropped until then.
    std::optional<std::chrono::steady_clock::time_point> lingerUntil;
    int status = 0;                   // of `answer`
    MHD_Response* answer = nullptr;   // made by a worker, queued once the connection resumes
};

namespace {

Listener::Connection* ConnectionOf(MHD_Connection& connection) {
    const auto* info = MHD_get_connection_info(&connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<Listener::Connection*>(info->socket_context) : nullptr;
}

// Queues `response` now; false when the library would not take it.
bool Answer(MHD_Connection& connection, Listener::Request& request, WebResponse response) {
    MHD_Response* out = ToLibraryResponse(response);
    if (out == nullptr)
        return false;
    const bool queued =
        MHD_queue_response(&connection, static_cast<unsigned>(response.status), out) == MHD_YES;
    MHD_destroy_response(out);
    request.answered = queued;
    return queued;
}

std::optional<std::uint64_t> ContentLength(MHD_Connection& connection) {
    const std::string text = HeaderValue(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

MHD_Result AddField(void* head, MHD_ValueKind, const char* name, std::size_t nameSize, const char* value,
                    std::size_t valueSize) {
    static_cast<RequestHead*>(head)->fields.emplace_back(std::string_view(name, nameSize),
                                                         std::string_view(value, valueSize));
    return MHD_YES;
}

// The head as the library parsed it; it points into the connection's memory and the strings
// passed in.
RequestHead HeadOf(MHD_Connection& connection, std::string_view method, std::string_view target,
                   std::string_view version) {
    RequestHead head{method, target, version, {}};
    MHD_get_connection_values_n(&connection, MHD_HEADER_KIND, AddField, &head);
    return head;
}

// The percent-decoded path of a request target, without its query.
std::string RequestPath(std::string_view target) {
    return PercentDecode(target.substr(0, target.find('?')), false);
}

// The query of a request target, as sent; empty when it has none.
std::string RequestQuery(std::string_view target) {
    const auto mark = target.find('?');
    return mark == std::string_view::npos ? std::string() : std::string(target.substr(mark + 1));
}

WebResponse TooLarge() {
    return MessagePage(413, "Request too large", "The request is larger than this server takes.");
}

WebResponse TooSlow() {
    return MessagePage(408, "Request timeout", "The request's body arrived too slowly.");
}

} // namespace

std::unique_ptr<Listener> Listener::Http(Dispatcher& dispatcher, const ListenerOptions& options) {
    return std::unique_ptr<Listener>(new Listener(dispatcher, options, nullptr));
}

std::unique_ptr<Listener> Listener::Https(Dispatcher& dispatcher, const ListenerOptions& options,
                                          const TlsFiles& files) {
    return std::unique_ptr<Listener>(
        new Listener(dispatcher, options, std::make_unique<TlsCredentials>(files)));
}

Listener::Listener(Dispatcher& dispatcher, const ListenerOptions& options,
                   std::unique_ptr<TlsCredentials> tls)
    : dispatcher_(dispatcher), options_(options), tls_(std::move(tls)) {}

Listener::~Listener() {
    Stop();
}

int Listener::Start(const std::string& host, int port) {
    if (port < 0 || port > 65535)
        throw ListenError("cannot bind " + host + ":" + std::to_string(port) + ": no such port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("cannot bind " + host + ": not an IPv4 address");
    platform::files::FileDescriptor socket(
        ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid())
        throw SocketError("cannot open a socket");
    // Address reuse only: with port reuse a second server could bind a port in use and
    // share its connections instead of reporting the failure.
    int yes = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw SocketError("cannot bind " + host + ":" + std::to_string(port));
    if (::listen(socket.get(), SOMAXCONN) != 0)
        throw SocketError("cannot listen on " + host + ":" + std::to_string(port));
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);

    // Every connection is a descriptor, and those cut to make room stay open a moment: with the
    // usual soft limit of 1,024 a full table would leave none to accept a newcomer with.
    platform::files::RaiseOpenFileLimit();
    // Named so that a profile or a thread list tells page work from the connections' I/O.
    workers_ = std::make_unique<WorkerPool>(options_.workers, [] { ::pthread_setname_np(::pthread_self(), "page-worker"); });
    headDeadline_ = std::make_unique<HeadDeadline>(kHeadTimeout);
    connections_ = std::make_unique<ConnectionTable>(kMaxConnections);

    auto access = [](void* self, MHD_Connection* connection, const char*, const char* method,
                     const char* version, const char* uploadData, size_t* uploadSize,
                     void** context) -> MHD_Result {
        return static_cast<Listener*>(self)->OnRequest(*connection, method, version, uploadData,
                                                       uploadSize, context) != 0
                   ? MHD_YES
                   : MHD_NO;
    };
    auto notify = [](void* self, MHD_Connection* connection, void** context,
                     MHD_ConnectionNotificationCode code) {
        auto* listener = static_cast<Listener*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            listener->ConnectionStarted(*connection, context);
        else
            listener->ConnectionClosed(*context);
    };
    auto completed = [](void*, MHD_Connection* connection, void** context,
                        MHD_RequestTerminationCode) {
        delete static_cast<Request*>(*context);
        *context = nullptr;
        if (Connection* state = ConnectionOf(*connection))
            state->AwaitHead();  // a kept-alive connection waits for its next head
    };
    auto uriLog = [](void*, const char* uri, MHD_Connection* connection) -> void* {
        // The target as sent: the library's own decoding stops at an encoded NUL.
        if (Connection* state = ConnectionOf(*connection))
            state->target = uri;
        return nullptr;
    };

    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (tls_)
        flags |= MHD_USE_TLS;
    const MHD_OptionItem tlsOptions[] = {
        {MHD_OPTION_HTTPS_MEM_CERT, 0, tls_ ? const_cast<char*>(tls_->CertificateChainPem().c_str()) : nullptr},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, tls_ ? const_cast<char*>(tls_->PrivateKeyPem().c_str()) : nullptr},
        {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)},
        {MHD_OPTION_END, 0, nullptr},
    };
    const MHD_OptionItem noOptions[] = {{MHD_OPTION_END, 0, nullptr}};
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, static_cast<MHD_AccessHandlerCallback>(access), this,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(socket.get()),
        MHD_OPTION_THREAD_POOL_SIZE, IoThreads(options_.ioThreads),
        MHD_OPTION_CONNECTION_LIMIT, kMaxOpenSockets,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, kMaxConnectionsPerAddress,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds,
        MHD_OPTION_NOTIFY_CONNECTION, static_cast<MHD_NotifyConnectionCallback>(notify), this,
        MHD_OPTION_NOTIFY_COMPLETED, static_cast<MHD_RequestCompletedCallback>(completed), this,
        MHD_OPTION_URI_LOG_CALLBACK,
        static_cast<void* (*)(void*, const char*, MHD_Connection*)>(uriLog), this,
        MHD_OPTION_ARRAY, tls_ ? tlsOptions : noOptions,
        MHD_OPTION_END);
    if (daemon_ == nullptr) {
        workers_.reset();
        headDeadline_.reset();
        connections_.reset();
        throw std::runtime_error(std::string("cannot start the ") + (tls_ ? "HTTPS" : "HTTP") +
                                 " listener on " + host + ":" + std::to_string(port));
    }
    socket.Release(); // the library's now: it closes it with the daemon
    return ntohs(address.sin_port);
}

void Listener::Stop() {
    if (daemon_ == nullptr)
        return;
    // Requests in the workers finish and resume their connections before the daemon goes; a
    // request that comes meanwhile is run on the I/O thread. The library's quiesce call is not
    // used: with its epoll thread, the thread and the call both take the listening socket out
    // of the epoll set, and the loser aborts the process.
    workers_->Shutdown();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    workers_.reset();
    headDeadline_.reset();
    connections_.reset();
}

void Listener::ConnectionStarted(MHD_Connection& connection, void** context) {
    const auto* fd = MHD_get_connection_info(&connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const auto* client = MHD_get_connection_info(&connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char text[INET_ADDRSTRLEN] = "";
    if (client != nullptr && client->client_addr != nullptr &&
        client->client_addr->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(client->client_addr);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    }
    // The access list decides at accept, before a byte of the request is read.
    std::optional<std::string> refusal;
    try {
        refusal = dispatcher_.RefusalFor(text);
    } catch (const std::exception&) {
        refusal = "Access denied";
    }
    auto* state = new Connection(fd != nullptr ? fd->connect_fd : -1, text, std::move(refusal));
    headDeadline_->Add(*state);
    state->AwaitHead();
    *context = state;
    // A full listener takes a newcomer only in place of a waiting connection of an address
    // holding many; otherwise the newcomer ends at once.
    if (!connections_->Admit(*state, state->address))
        state->Cut();
}

void Listener::ConnectionClosed(void* context) {
    auto* state = static_cast<Connection*>(context);
    if (state == nullptr)
        return;
    connections_->Remove(*state);
    headDeadline_->Remove(*state);
    delete state;
}

int Listener::OnRequest(MHD_Connection& connection, const char* method, const char* version,
                        const char* uploadData, std::size_t* uploadSize, void** context) {
    Connection* state = ConnectionOf(connection);
    if (state == nullptr)
        return false;
    auto* request = static_cast<Request*>(*context);
    if (request == nullptr) {
        request = new Request;
        *context = request;
        request->method = method;
        state->HeadArrived();
        return BeginRequest(connection, *state, *request, version != nullptr ? version : "");
    }
    if (request->answered) {
        *uploadSize = 0;  // the answer is out; the rest is not read into anything
        return true;
    }
    if (request->lingerUntil) {
        const bool more = *uploadSize > 0 && std::chrono::steady_clock::now() < *request->lingerUntil;
        *uploadSize = 0;
        return more;
    }
    if (request->answer != nullptr) {  // back from the worker
        const bool queued = MHD_queue_response(&connection, static_cast<unsigned>(request->status),
                                               request->answer) == MHD_YES;
        MHD_destroy_response(request->answer);
        request->answer = nullptr;
        request->answered = queued;
        return queued;
    }
    if (*uploadSize > 0) {
        // Counted as it arrives, chunked or not: past the limit, or too slow, the request is
        // answered and nothing more of it is kept.
        request->bodyBytes += *uploadSize;
        if (request->bodyBytes > kMaxBodyBytes)
            return RefuseBody(connection, *request, TooLarge, *uploadSize);
        if (BodyTooSlow(request->bodyBytes, std::chrono::steady_clock::now() - request->headArrived))
            return RefuseBody(connection, *request, TooSlow, *uploadSize);
        if (request->keepBody)
            request->body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return true;
    }
    return Dispatch(connection, *state, *request);
}

bool Listener::RefuseBody(MHD_Connection& connection, Request& request,
                          WebResponse (*refusal)(), std::size_t& uploadSize) {
    if (Answer(connection, request, refusal()))
        return true;
    // The library takes no answer while a body arrives: ours goes out by itself, and the
    // connection ends after a short while in which the rest is read and dropped.
    WriteClosingAnswer(connection, IsHttps(), refusal());
    request.lingerUntil = std::chrono::steady_clock::now() + kRefusedBodyLinger;
    uploadSize = 0;
    return true;
}

int Listener::BeginRequest(MHD_Connection& connection, Connection& state, Request& request,
                           std::string_view version) {
    if (auto refusal = RefuseHead(HeadOf(connection, request.method, state.target, version)))
        return Answer(connection, request, std::move(*refusal));
    const auto length = ContentLength(connection);
    const bool hasBody = (length && *length > 0) ||
                         MHD_lookup_connection_value(&connection, MHD_HEADER_KIND,
                                                     MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr;
    if (state.refusal) {
        // A refused address is answered from its head alone. Its GET / still goes to the
        // new-session handler, which records the attempt and shows the refusal.
        const bool startsSession = request.method == "GET" && RequestPath(state.target) == "/" &&
                                   !hasBody;
        if (!startsSession)
            return Answer(connection, request, MessagePage(403, "Access denied", *state.refusal));
        return true;
    }
    if (length && *length > kMaxBodyBytes)
        return Answer(connection, request, TooLarge());
    request.keepBody = request.method == "POST";
    if (request.keepBody)
        request.contentType = HeaderValue(connection, MHD_HTTP_HEADER_CONTENT_TYPE);
    return true;
}

bool Listener::AnswerFile(MHD_Connection& connection, Request& request, WebResponse response) {
    if (!response.sameForEveryone || response.status != 200 || !response.file.valid() ||
        response.fileSize > kSmallFileBytes)
        return Answer(connection, request, std::move(response));
    const SharedFileAnswers::Answer answer = sharedFiles_.Find(response, ToLibraryResponse);
    if (!answer)
        return Answer(connection, request, std::move(response));
    request.answered = MHD_queue_response(&connection, MHD_HTTP_OK, answer.get()) == MHD_YES;
    return request.answered;
}

bool Listener::Dispatch(MHD_Connection& connection, Connection& state, Request& request) {
    WebRequest web;
    web.method = request.method;
    web.path = RequestPath(state.target);
    web.query = RequestQuery(state.target);
    web.remoteAddress = state.address;
    web.https = IsHttps();
    web.userAgent = HeaderValue(connection, MHD_HTTP_HEADER_USER_AGENT);
    web.accept = HeaderValue(connection, MHD_HTTP_HEADER_ACCEPT);
    web.cookie = HeaderValue(connection, MHD_HTTP_HEADER_COOKIE);
    web.ifNoneMatch = HeaderValue(connection, MHD_HTTP_HEADER_IF_NONE_MATCH);
    web.ifModifiedSince = HeaderValue(connection, MHD_HTTP_HEADER_IF_MODIFIED_SINCE);
    if (request.keepBody) {
        web.fields = ParseFormBody(connection, request.contentType, request.body);
        std::string().swap(request.body);
    }
    // A file anyone may have goes out from here: it never waits behind a session's page event.
    std::optional<WebResponse> direct;
    try {
        direct = dispatcher_.HandleWithoutSession(web);
    } catch (const std::exception&) {
        direct = MessagePage(500, "Error", "Internal server error");
    }
    if (direct)
        return AnswerFile(connection, request, std::move(*direct));
    // A postback whose event has shown itself quick, and a page whose renders have, are
    // answered here too: handing them to a worker and the answer back would cost more than
    // the page.
    std::optional<WebResponse> quick;
    try {
        quick = dispatcher_.TryQuickPostback(web);
        if (!quick)
            quick = dispatcher_.TryQuickView(web);
    } catch (const std::exception&) {
        quick = MessagePage(500, "Error", "Internal server error");
    }
    if (quick) {
        if (dispatcher_.HasPendingCloses())
            workers_->Enqueue([this] { dispatcher_.ClosePending(); });
        return Answer(connection, request, std::move(*quick));
    }
    // The connection rests until its answer is ready; the worker wakes it.
    MHD_suspend_connection(&connection);
    workers_->Enqueue([this, &connection, &request, web = std::move(web)] {
        WebResponse response;
        try {
            response = dispatcher_.Handle(web);
        } catch (const std::exception&) {
            response = MessagePage(500, "Error", "Internal server error");
        }
        request.status = response.status;
        request.answer = ToLibraryResponse(response);
        if (request.answer == nullptr) {
            WebResponse failure = MessagePage(500, "Error", "Internal server error");
            request.status = failure.status;
            request.answer = ToLibraryResponse(failure);
        }
        MHD_resume_connection(&connection);
    });
    return true;
}

} // namespace platform::web
