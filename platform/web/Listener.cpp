#include "web/Listener.h"

#include "files/OpenFileLimit.h"
#include "web/FormFields.h"
#include "web/ListenerLimits.h"
#include "web/HttpHead.h"
#include "web/RequestFraming.h"
#include "web/RequestMethods.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace platform::web {

namespace {

// The address `fd` was accepted on, dotted; empty when it cannot be read.
std::string LocalAddressOf(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    char text[INET_ADDRSTRLEN] = "";
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET)
        ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return text;
}

// Files up to this size, alike for everyone, have their answer kept.
constexpr std::uint64_t kKeptFileBytes = 64 * 1024;
// Connections taken from the listening socket per wake-up, so one loop does not take them all.
constexpr int kAcceptsPerWake = 64;
// How long a loop leaves the listening socket alone when the process has no descriptor left.
constexpr std::chrono::milliseconds kAcceptPause{100};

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

// The percent-decoded path of a request target, without its query.
std::string RequestPath(std::string_view target) {
    const std::string origin = OriginForm(target);
    return PercentDecode(std::string_view(origin).substr(0, origin.find('?')), false);
}

// The query of a request target, as sent; empty when it has none.
std::string RequestQuery(std::string_view target) {
    const std::string origin = OriginForm(target);
    const auto mark = origin.find('?');
    return mark == std::string::npos ? std::string() : origin.substr(mark + 1);
}

// The method the pages see: HEAD is answered as GET is, its body left out by the connection.
std::string PageMethod(std::string_view method) {
    return method == "HEAD" ? std::string("GET") : std::string(method);
}

WebResponse InternalError() {
    return MessagePage(500, "Error", "Internal server error");
}

// Reads a posted body into `request`'s fields; the answer when it is refused, before any
// page sees it.
std::optional<WebResponse> ReadForm(WebRequest& request, std::string_view contentType, std::string_view body) {
    FormBody form = ParseFormBody(contentType, body);
    switch (form.fault) {
    case FormFault::None:
        request.fields = std::move(form.fields);
        return std::nullopt;
    case FormFault::NotUtf8:
        return MessagePage(400, "Bad request", "The form holds text that is not UTF-8.");
    case FormFault::TooManyFields:
    case FormFault::NameTooLong:
        break;
    }
    return MessagePage(413, "Content too large", "The form is larger than any page posts.");
}

} // namespace

std::unique_ptr<Listener> Listener::Http(Dispatcher& dispatcher, const ListenerOptions& options) {
    return std::unique_ptr<Listener>(new Listener(dispatcher, options, nullptr));
}

std::unique_ptr<Listener> Listener::Https(Dispatcher& dispatcher, const ListenerOptions& options,
                                          const TlsFiles& files) {
    const TlsCredentials credentials(files);
    return std::unique_ptr<Listener>(
        new Listener(dispatcher, options, std::make_unique<TlsServerContext>(credentials)));
}

Listener::Listener(Dispatcher& dispatcher, const ListenerOptions& options, std::unique_ptr<TlsServerContext> tls)
    : dispatcher_(dispatcher), options_(options), tls_(std::move(tls)), sharedFiles_(tls_ != nullptr) {}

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
    platform::files::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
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
    socket_ = std::move(socket);
    // Named so that a profile or a thread list tells page work from the connections' I/O.
    workers_ = std::make_unique<WorkerPool>(options_.workers, [] { ::pthread_setname_np(::pthread_self(), "page-worker"); });
    headDeadline_ = std::make_unique<HeadDeadline>(kHeadTimeout);
    connections_ = std::make_unique<ConnectionTable>(kMaxConnections);
    try {
        const unsigned threads = IoThreads(options_.ioThreads);
        for (unsigned i = 0; i < threads; ++i)
            loops_.push_back(std::make_unique<IoLoop>(tls_ ? "https-io" : "http-io", socket_.get(),
                                                      [this](IoLoop& loop) { Accept(loop); }));
        // Accepting starts once every loop exists: an accept hands its connection to the least
        // loaded loop, and the list of loops must not grow under it.
        for (auto& loop : loops_)
            loop->StartAccepting();
    } catch (const std::exception&) {
        Stop();
        throw std::runtime_error(std::string("cannot start the ") + (tls_ ? "HTTPS" : "HTTP") + " listener on " +
                                 host + ":" + std::to_string(port));
    }
    return ntohs(address.sin_port);
}

void Listener::Stop() {
    if (!socket_.valid())
        return;
    // Requests in the workers finish and hand their answers to the loops before the loops go;
    // a request that comes meanwhile is run on its I/O thread.
    if (workers_)
        workers_->Shutdown();
    for (auto& loop : loops_)
        loop->Stop();
    loops_.clear();  // their connections go with them
    socket_.Close();
    workers_.reset();
    headDeadline_.reset();
    connections_.reset();
}

bool Listener::TakePlace(const std::string& address) {
    std::lock_guard lock(placesMutex_);
    if (placesTaken_ >= kMaxOpenSockets)
        return false;
    unsigned& held = placesByAddress_[address];
    if (held >= kMaxConnectionsPerAddress)
        return false;
    ++held;
    ++placesTaken_;
    return true;
}

void Listener::GiveBackPlace(const std::string& address) {
    std::lock_guard lock(placesMutex_);
    const auto found = placesByAddress_.find(address);
    if (found == placesByAddress_.end())
        return;
    if (--found->second == 0)
        placesByAddress_.erase(found);
    --placesTaken_;
}

IoLoop& Listener::LeastLoaded() const {
    IoLoop* least = loops_.front().get();
    for (const auto& loop : loops_)
        if (loop->Load() < least->Load())
            least = loop.get();
    return *least;
}

void Listener::Accept(IoLoop& loop) {
    for (int taken = 0; taken < kAcceptsPerWake; ++taken) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(socket_.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // No descriptor left: the waiting connections stay queued a moment, rather than
            // the listening socket waking this loop again at once for as long as that lasts.
            if (errno == EMFILE || errno == ENFILE)
                loop.PauseAccepting(kAcceptPause);
            return;  // none waiting
        }
        platform::files::FileDescriptor socket(fd);
        char text[INET_ADDRSTRLEN] = "";
        if (peer.sin_family == AF_INET)
            ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        if (!TakePlace(text))
            continue;  // closed at once
        IoLoop& target = LeastLoaded();
        target.AddLoad(1);
        if (&target == &loop) {
            Open(loop, std::move(socket), text);
            continue;
        }
        // Closed with the task if the loop stops before it runs.
        auto handed = std::make_shared<platform::files::FileDescriptor>(std::move(socket));
        target.Post([this, &target, handed, address = std::string(text)] {
            Open(target, std::move(*handed), address);
        });
    }
}

void Listener::Open(IoLoop& loop, platform::files::FileDescriptor socket, const std::string& address) {
    const int fd = socket.get();
    // The access list decides at accept, before a byte of the request is read.
    std::optional<std::string> refusal;
    try {
        refusal = dispatcher_.RefusalFor(address);
    } catch (const std::exception&) {
        refusal = "Access denied";
    }
    std::unique_ptr<HttpConnection> made;
    try {
        HttpConnection::Handler& handler = *this;
        made = std::make_unique<HttpConnection>(loop, handler, std::move(socket), address, tls_.get());
    } catch (const std::exception&) {
        loop.AddLoad(-1);
        GiveBackPlace(address);
        return;
    }
    made->refusal = std::move(refusal);
    made->localAddress = LocalAddressOf(fd);
    headDeadline_->Add(*made);
    auto* connection = static_cast<HttpConnection*>(loop.Adopt(fd, std::move(made)));
    if (connection == nullptr)
        return;  // gone, and its place given back
    connection->AwaitHead();
    // A full listener takes a newcomer only in place of a waiting connection of an address
    // holding many; otherwise the newcomer ends at once.
    if (!connections_->Admit(*connection, connection->Address())) {
        connection->End();
        return;
    }
    connection->Start();
}

std::optional<WebResponse> Listener::OnHead(HttpConnection& connection, const RequestHead& head, bool hasBody,
                                            bool& keepBody) {
    if (auto refusal = RefuseHead(head))
        return refusal;
    if (auto refusal = RefuseMethod(head.method))
        return refusal;
    if (connection.refusal) {
        // A refused address is answered from its head alone. Its GET / still goes to the
        // new-session handler, which records the attempt and shows the refusal.
        const bool startsSession = PageMethod(head.method) == "GET" && RequestPath(head.target) == "/" && !hasBody;
        if (!startsSession)
            return MessagePage(403, "Access denied", *connection.refusal);
        return std::nullopt;
    }
    keepBody = head.method == "POST";
    return std::nullopt;
}

std::optional<WebResponse> Listener::OnRequest(HttpConnection& connection, HttpRequest& request) {
    WebRequest web;
    web.method = PageMethod(request.method);
    web.path = RequestPath(request.target);
    web.query = RequestQuery(request.target);
    web.remoteAddress = connection.Address();
    web.localAddress = connection.localAddress;
    web.https = IsHttps();
    web.userAgent = std::move(request.userAgent);
    web.accept = std::move(request.accept);
    web.cookie = std::move(request.cookie);
    web.ifNoneMatch = std::move(request.ifNoneMatch);
    web.ifModifiedSince = std::move(request.ifModifiedSince);
    // A large body is read by the worker, not here on the I/O thread; its post is never quick.
    const bool readByWorker = web.method == "POST" && request.body.size() > kFormBytesReadInPlace;
    if (web.method == "POST" && !readByWorker) {
        if (auto refusal = ReadForm(web, request.contentType, request.body))
            return refusal;
    }
    // A file anyone may have goes out from here: it never waits behind a session's page event.
    try {
        if (auto direct = dispatcher_.HandleWithoutSession(web))
            return direct;
    } catch (const std::exception&) {
        return InternalError();
    }
    // A postback whose event has shown itself quick, and a page whose renders have, are
    // answered here too: handing them to a worker and the answer back would cost more than
    // the page.
    std::optional<WebResponse> quick;
    try {
        if (!readByWorker)
            quick = dispatcher_.TryQuickPostback(web);
        if (!quick)
            quick = dispatcher_.TryQuickView(web);
    } catch (const std::exception&) {
        quick = InternalError();
    }
    if (quick) {
        if (dispatcher_.HasPendingCloses())
            workers_->Enqueue([this] { dispatcher_.ClosePending(); });
        return quick;
    }
    std::string contentType, body;
    if (readByWorker) {
        contentType = std::move(request.contentType);
        body = std::move(request.body);
    }
    // The connection rests until its answer is ready; the worker hands it back.
    workers_->Enqueue([this, &connection, web = std::move(web), contentType = std::move(contentType),
                       body = std::move(body), readByWorker]() mutable {
        WebResponse response;
        try {
            std::optional<WebResponse> refusal;
            if (readByWorker) {
                refusal = ReadForm(web, contentType, body);
                std::string().swap(body);  // its fields hold what the page needs
            }
            response = refusal ? std::move(*refusal) : dispatcher_.Handle(web);
        } catch (const std::exception&) {
            response = InternalError();
        }
        connection.Resume(std::move(response));
    });
    return std::nullopt;
}

std::shared_ptr<const KeptAnswer> Listener::Kept(WebResponse& response) {
    if (!response.sameForEveryone || response.status != 200 || !response.file.valid() ||
        response.fileSize > kKeptFileBytes)
        return nullptr;
    return sharedFiles_.Find(response);
}

void Listener::OnClosed(HttpConnection& connection) {
    connection.Loop().AddLoad(-1);
    connections_->Remove(connection);
    headDeadline_->Remove(connection);
    GiveBackPlace(connection.Address());
}

} // namespace platform::web
