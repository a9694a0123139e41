#include "web/HttpConnection.h"

#include "web/BodyPace.h"
#include "web/Dispatcher.h"
#include "web/HttpAnswer.h"
#include "web/ListenerLimits.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

namespace platform::web {

namespace {

constexpr std::size_t kReadSize = 16 * 1024;
// Files up to this size are read whole and go out with their head in one write.
constexpr std::uint64_t kSmallFileBytes = 64 * 1024;
// What one sendfile call moves at most, so one large download cannot hold its loop.
constexpr std::size_t kFileSlice = 1 << 20;
// A TLS record's worth of a file.
constexpr std::size_t kTlsFileChunk = 16 * 1024;
// Read-ahead past this much that has been taken is moved down before the next read.
constexpr std::size_t kCompactAfter = 32 * 1024;
// A request body's buffer larger than this is let go after its answer.
constexpr std::size_t kKeptBodyCapacity = 64 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

WebResponse TooLarge() {
    return MessagePage(413, "Request too large", "The request is larger than this server takes.");
}

WebResponse TooSlow() {
    return MessagePage(408, "Request timeout", "The request's body arrived too slowly.");
}

// Whether a comma-separated header value holds `token`, in any case.
bool HasToken(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (EqualsAsciiIgnoreCase(TrimSpaces(value.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// What the head says beyond the request line, each line's first occurrence.
struct HeadLines {
    std::string_view connection, expect;
};

HeadLines ReadLines(const RequestHead& head, HttpRequest& request) {
    HeadLines lines;
    auto take = [](std::string& into, std::string_view value) {
        if (into.empty())
            into.assign(value);
    };
    for (const auto& [name, value] : head.fields) {
        if (EqualsAsciiIgnoreCase(name, "User-Agent"))
            take(request.userAgent, value);
        else if (EqualsAsciiIgnoreCase(name, "Accept"))
            take(request.accept, value);
        else if (EqualsAsciiIgnoreCase(name, "Cookie"))
            take(request.cookie, value);
        else if (EqualsAsciiIgnoreCase(name, "If-None-Match"))
            take(request.ifNoneMatch, value);
        else if (EqualsAsciiIgnoreCase(name, "If-Modified-Since"))
            take(request.ifModifiedSince, value);
        else if (EqualsAsciiIgnoreCase(name, "Content-Type"))
            take(request.contentType, value);
        else if (EqualsAsciiIgnoreCase(name, "Connection") && lines.connection.empty())
            lines.connection = value;
        else if (EqualsAsciiIgnoreCase(name, "Expect") && lines.expect.empty())
            lines.expect = value;
    }
    return lines;
}

// Whether ending the connection at once loses nothing: no byte waits unread in the socket and
// the client has acknowledged all that was sent. Ending with unread bytes resets the
// connection, as do bytes the client sends after the end, and a reset throws away whatever of
// the answer the client has not yet received.
bool NothingInFlight(int socket) {
    int unacknowledged = 0;
    int unread = 0;
    return ::ioctl(socket, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0 &&
           ::ioctl(socket, FIONREAD, &unread) == 0 && unread == 0;
}

// What a socket call's result comes to: bytes moved (0 at the end), kWait when the socket would
// block, kFailed on any other error. EINTR is the caller's to retry.
ssize_t SocketOutcome(ssize_t result) noexcept {
    if (result >= 0)
        return result;
    return errno == EAGAIN || errno == EWOULDBLOCK ? TlsSession::kWait : TlsSession::kFailed;
}

} // namespace

bool ReadWholeFile(const WebResponse& response, std::string& into) {
    into.resize(static_cast<std::size_t>(response.fileSize));
    const ssize_t got = ::pread(response.file.get(), into.data(), into.size(), 0);
    if (got == static_cast<ssize_t>(into.size()))
        return true;
    into.clear();
    return false;
}

HttpConnection::HttpConnection(IoLoop& loop, Handler& handler, platform::files::FileDescriptor socket,
                               std::string address, const TlsServerContext* tls)
    : Watched(socket.get()), loop_(loop), handler_(handler), socket_(std::move(socket)),
      address_(std::move(address)) {
    int yes = 1;
    ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (tls != nullptr) {
        tls_ = std::make_unique<TlsSession>(*tls, socket_.get());
        state_ = State::Handshake;
    }
}

HttpConnection::~HttpConnection() {
    if (state_ != State::Closed)
        handler_.OnClosed(*this);
}

void HttpConnection::Start() {
    AwaitHead();
    Advance();
}

void HttpConnection::OnEvents(std::uint32_t events) {
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0)
        readable_ = true;
    // Room to write only matters while an answer goes out (or TLS moves its handshake).
    else if (state_ != State::Writing && state_ != State::Handshake)
        return;
    Advance();
}

void HttpConnection::Resume(WebResponse response) {
    auto answer = std::make_shared<WebResponse>(std::move(response));
    loop_.Post([this, answer] {
        if (state_ != State::Waiting)
            return;
        Send(std::move(*answer));
        Advance();
    });
}

void HttpConnection::OnTick(Clock::time_point now) {
    switch (state_) {
    case State::Waiting:
    case State::Closed:
        return;
    case State::Lingering:
        if (now >= lingerUntil_)
            Close();
        return;
    case State::ReadingBody:
        if (BodyTooSlow(static_cast<std::size_t>(bodyBytes_), now - headArrived_)) {
            SendRefusal(TooSlow());
            Advance();
            return;
        }
        break;
    default:
        break;
    }
    if (now - lastActivity_ >= std::chrono::seconds(kIdleTimeoutSeconds))
        Close();
}

void HttpConnection::Advance() {
    for (;;) {
        switch (state_) {
        case State::Handshake: {
            const ssize_t done = tls_->Handshake();
            if (done == TlsSession::kWait)
                return;
            if (done == TlsSession::kFailed) {
                Close();
                return;
            }
            lastActivity_ = Clock::now();
            state_ = State::ReadingHead;
            break;
        }
        case State::ReadingHead:
            if (!TakeHead() && (state_ == State::Closed || !ReadMore()))
                return;
            break;
        case State::ReadingBody:
            if (!TakeBody() && (state_ == State::Closed || !ReadMore()))
                return;
            break;
        case State::Writing:
            if (!Flush())
                return;
            AnswerDone();
            break;
        case State::Lingering:
            Drain();
            return;
        case State::Waiting:
        case State::Closed:
            return;
        }
    }
}

ssize_t HttpConnection::Receive(char* into, std::size_t size) {
    if (tls_)
        return tls_->Read(into, size);
    ssize_t got;
    do
        got = ::recv(socket_.get(), into, size, 0);
    while (got < 0 && errno == EINTR);
    return SocketOutcome(got);
}

ssize_t HttpConnection::Transmit(const char* bytes, std::size_t size) {
    if (tls_)
        return tls_->Write(bytes, std::min(size, kTlsFileChunk));
    ssize_t sent;
    do
        sent = ::send(socket_.get(), bytes, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return SocketOutcome(sent);
}

bool HttpConnection::ReadMore() {
    if (inputStart_ == input_.size()) {
        input_.clear();
        inputStart_ = 0;
    } else if (inputStart_ > kCompactAfter) {
        input_.erase(0, inputStart_);
        inputStart_ = 0;
    }
    // Edge-triggered: after a read that came short, the socket held no more, and whatever
    // arrives later raises a new event. (TLS may hold decrypted bytes of its own: it is asked.)
    if (!readable_ && !tls_)
        return false;
    char bytes[kReadSize];
    const ssize_t got = Receive(bytes, sizeof bytes);
    if (got == TlsSession::kWait) {
        readable_ = false;
        return false;
    }
    if (got <= 0) {
        // The client ended or failed: between requests that is the usual end.
        Close();
        return false;
    }
    if (static_cast<std::size_t>(got) < sizeof bytes)
        readable_ = false;
    input_.append(bytes, static_cast<std::size_t>(got));
    lastActivity_ = Clock::now();
    return true;
}

bool HttpConnection::TakeHead() {
    const std::string_view pending(input_.data() + inputStart_, input_.size() - inputStart_);
    if (pending.empty())
        return false;
    bodyUnread_ = false;
    HeadScan scan = ScanHead(pending, headSearchFrom_);
    switch (scan.outcome) {
    case HeadScan::Outcome::Incomplete:
        headSearchFrom_ = pending.size() >= 3 ? pending.size() - 3 : 0;
        return false;
    case HeadScan::Outcome::TooLarge:
        SendRefusal(ClosingPage(431, "Request header too large",
                                "The request's header is larger than this server takes."));
        return true;
    case HeadScan::Outcome::Malformed:
        inputStart_ += scan.length;
        SendRefusal(ClosingPage(400, "Bad request", "The request is not well formed."));
        return true;
    case HeadScan::Outcome::LongTarget:
        SendRefusal(ClosingPage(414, "URI too long", "The request's address is longer than this server takes."));
        return true;
    case HeadScan::Outcome::BadVersion:
        inputStart_ += scan.length;
        SendRefusal(ClosingPage(505, "HTTP version not supported", "The request's HTTP version is not supported."));
        return true;
    case HeadScan::Outcome::Complete:
        break;
    }
    HeadArrived();
    headArrived_ = Clock::now();
    headSearchFrom_ = 0;
    const RequestHead& head = scan.head;
    request_.method.assign(head.method);
    request_.target.assign(head.target);
    const HeadLines lines = ReadLines(head, request_);
    http10_ = head.version == "HTTP/1.0";
    keepAlive_ = http10_ ? HasToken(lines.connection, "keep-alive") : !HasToken(lines.connection, "close");
    headRequest_ = head.method == "HEAD";
    closeAfter_ = false;
    const BodyFraming framing = BodyFramingOf(head);
    const auto length = framing.lengthUnreadable ? std::nullopt : std::optional<std::uint64_t>(framing.length);
    const bool chunked = framing.chunked;
    const bool hasBody = chunked || (length && *length > 0);
    keepBody_ = false;
    std::optional<WebResponse> refusal = handler_.OnHead(*this, head, hasBody, keepBody_);
    if (!refusal && !length)
        refusal = ClosingPage(400, "Bad request", "The request's length is not a number.");
    if (!refusal && length && *length > kMaxBodyBytes)
        refusal = TooLarge();
    const bool expectsContinue = HasToken(lines.expect, "100-continue");
    inputStart_ += scan.length;  // the head's views are not used past here
    if (refusal) {
        // A body that is not read ends the connection after the answer.
        closeAfter_ = hasBody;
        bodyUnread_ = hasBody || !length;  // a length that is no number: a body may follow
        Send(std::move(*refusal));
        return true;
    }
    if (!hasBody) {
        Dispatch();
        return true;
    }
    bodyLeft_ = chunked ? std::nullopt : length;
    chunked_.reset();
    if (chunked)
        chunked_.emplace(kMaxBodyBytes);
    bodyBytes_ = 0;
    bodyUnread_ = true;
    if (expectsContinue && !http10_)
        Transmit(kContinue.data(), kContinue.size());  // into an empty send buffer: it fits
    state_ = State::ReadingBody;
    return true;
}

bool HttpConnection::TakeBody() {
    const std::string_view pending(input_.data() + inputStart_, input_.size() - inputStart_);
    if (pending.empty())
        return false;
    bool done;
    if (chunked_) {
        const ChunkedDecoder::Step step = chunked_->Feed(pending, keepBody_ ? &request_.body : nullptr);
        inputStart_ += step.consumed;
        bodyBytes_ = chunked_->DecodedBytes();
        if (step.state == ChunkedDecoder::State::Malformed) {
            SendRefusal(ClosingPage(400, "Bad request", "The request's body is not well formed."));
            return true;
        }
        if (step.state == ChunkedDecoder::State::TooLarge) {
            SendRefusal(TooLarge());
            return true;
        }
        done = step.state == ChunkedDecoder::State::Done;
    } else {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(*bodyLeft_, pending.size()));
        if (keepBody_)
            request_.body.append(pending.substr(0, take));
        inputStart_ += take;
        *bodyLeft_ -= take;
        bodyBytes_ += take;
        done = *bodyLeft_ == 0;
    }
    if (bodyBytes_ > kMaxBodyBytes) {
        SendRefusal(TooLarge());
        return true;
    }
    if (done) {
        Dispatch();
        return true;
    }
    if (BodyTooSlow(static_cast<std::size_t>(bodyBytes_), Clock::now() - headArrived_)) {
        SendRefusal(TooSlow());
        return true;
    }
    return false;
}

void HttpConnection::Dispatch() {
    state_ = State::Waiting;
    bodyUnread_ = false;
    std::optional<WebResponse> answer = handler_.OnRequest(*this, request_);
    if (answer)
        Send(std::move(*answer));
}

void HttpConnection::SendRefusal(WebResponse response) {
    closeAfter_ = true;
    Send(std::move(response));
}

void HttpConnection::Send(WebResponse response) {
    const bool keepAlive = keepAlive_ && !closeAfter_ && !AsksToClose(response);
    closeAfter_ = !keepAlive;
    head_.clear();
    body_.clear();
    kept_.reset();
    file_ = {};
    fileLeft_ = 0;
    fileOffset_ = 0;
    chunkSize_ = chunkSent_ = 0;
    AppendStatusLines(head_, response.status, keepAlive, http10_, NamesConnection(response));
    const bool withoutBody = headRequest_ || StatusHasNoBody(response.status);
    std::string_view fields, body;
    if (response.file.valid())
        kept_ = handler_.Kept(response);
    if (kept_)
        fields = kept_->fields;
    if (response.file.valid() && !tls_) {
        // Plain: the head goes out with one write and the file's bytes from the page cache.
        if (!kept_)
            AppendAnswerFields(head_, response, response.fileSize);
        file_ = std::move(response.file);
        fileLeft_ = withoutBody ? 0 : response.fileSize;
    } else if (kept_) {
        body = kept_->body;
    } else if (response.file.valid() && response.fileSize <= kSmallFileBytes && ReadWholeFile(response, body_)) {
        AppendAnswerFields(head_, response, body_.size());
        body = body_;
    } else if (response.file.valid()) {
        AppendAnswerFields(head_, response, response.fileSize);
        file_ = std::move(response.file);
        fileLeft_ = withoutBody ? 0 : response.fileSize;
    } else {
        AppendAnswerFields(head_, response, response.body.size());
        body_ = std::move(response.body);
        body = body_;
    }
    pieces_[0] = head_;
    pieces_[1] = fields;
    pieces_[2] = withoutBody ? std::string_view() : body;
    piece_ = 0;
    state_ = State::Writing;
}

bool HttpConnection::Flush() {
    return FlushPieces() && FlushFile();
}

bool HttpConnection::Moved(ssize_t sent) {
    if (sent == TlsSession::kWait)
        return false;
    if (sent < 0) {
        Close();
        return false;
    }
    lastActivity_ = Clock::now();
    return true;
}

bool HttpConnection::FlushPieces() {
    while (piece_ < kPieces) {
        if (pieces_[piece_].empty()) {
            ++piece_;
            continue;
        }
        ssize_t sent;
        if (tls_) {
            sent = Transmit(pieces_[piece_].data(), pieces_[piece_].size());
        } else {
            iovec vector[kPieces];
            int count = 0;
            for (std::size_t i = piece_; i < kPieces; ++i)
                if (!pieces_[i].empty())
                    vector[count++] = {const_cast<char*>(pieces_[i].data()), pieces_[i].size()};
            msghdr message{};
            message.msg_iov = vector;
            message.msg_iovlen = static_cast<std::size_t>(count);
            // With a file to follow, the head waits for its first bytes: one run of packets.
            const int more = fileLeft_ > 0 ? MSG_MORE : 0;
            do
                sent = ::sendmsg(socket_.get(), &message, MSG_NOSIGNAL | more);
            while (sent < 0 && errno == EINTR);
            sent = SocketOutcome(sent);
        }
        if (!Moved(sent))
            return false;
        auto left = static_cast<std::size_t>(sent);
        while (left > 0 && piece_ < kPieces) {
            const std::size_t take = std::min(left, pieces_[piece_].size());
            pieces_[piece_].remove_prefix(take);
            left -= take;
            if (pieces_[piece_].empty())
                ++piece_;
        }
    }
    return true;
}

bool HttpConnection::FlushFile() {
    while (fileLeft_ > 0) {
        ssize_t sent;
        if (tls_) {
            if (chunkSent_ == chunkSize_) {
                if (!fileChunk_)
                    fileChunk_ = std::make_unique<char[]>(kTlsFileChunk);
                const ssize_t got = ::pread(file_.get(), fileChunk_.get(),
                                            static_cast<std::size_t>(std::min<std::uint64_t>(fileLeft_, kTlsFileChunk)),
                                            static_cast<off_t>(fileOffset_));
                if (got <= 0) {
                    Close();  // the file shrank: its length can no longer be kept
                    return false;
                }
                chunkSize_ = static_cast<std::size_t>(got);
                chunkSent_ = 0;
            }
            sent = Transmit(fileChunk_.get() + chunkSent_, chunkSize_ - chunkSent_);
            if (sent > 0)
                chunkSent_ += static_cast<std::size_t>(sent);
        } else {
            off_t offset = static_cast<off_t>(fileOffset_);
            do
                sent = ::sendfile(socket_.get(), file_.get(), &offset,
                                  static_cast<std::size_t>(std::min<std::uint64_t>(fileLeft_, kFileSlice)));
            while (sent < 0 && errno == EINTR);
            sent = sent == 0 ? TlsSession::kFailed : SocketOutcome(sent);  // 0: the file shrank
        }
        if (!Moved(sent))
            return false;
        fileOffset_ += static_cast<std::uint64_t>(sent);
        fileLeft_ -= static_cast<std::uint64_t>(sent);
    }
    return true;
}

void HttpConnection::AnswerDone() {
    file_ = {};
    kept_.reset();
    head_.clear();
    body_.clear();
    request_.body.clear();
    if (request_.body.capacity() > kKeptBodyCapacity)
        std::string().swap(request_.body);
    if (body_.capacity() > kKeptBodyCapacity)
        std::string().swap(body_);
    request_.userAgent.clear();
    request_.accept.clear();
    request_.cookie.clear();
    request_.ifNoneMatch.clear();
    request_.ifModifiedSince.clear();
    request_.contentType.clear();
    if (!closeAfter_) {
        state_ = State::ReadingHead;
        AwaitHead();
        return;
    }
    if (!bodyUnread_ && inputStart_ == input_.size() && NothingInFlight(socket_.get())) {
        // All the client sent was read and all of the answer is in: the end goes out now.
        if (tls_)
            tls_->EndWriting();
        Close();
        return;
    }
    // The client reads the answer and then the end; what it still sends meanwhile is read and
    // dropped for a while, since closing with unread bytes would reset the connection and the
    // reset can overtake the answer (a large one may still be on its way).
    state_ = State::Lingering;
    lingerUntil_ = Clock::now() + kRefusedBodyLinger;
    AwaitHead();  // a place that may be given to a newcomer
    if (tls_)
        tls_->EndWriting();
    else
        ::shutdown(socket_.get(), SHUT_WR);
}

void HttpConnection::Drain() {
    if (Clock::now() >= lingerUntil_) {
        Close();
        return;
    }
    char bytes[kReadSize];
    for (;;) {
        const ssize_t got = Receive(bytes, sizeof bytes);
        if (got == TlsSession::kWait)
            return;
        if (got <= 0) {
            Close();
            return;
        }
    }
}

void HttpConnection::Close() {
    if (state_ == State::Closed)
        return;
    state_ = State::Closed;
    // Ended for every holder of the socket: a process started meanwhile may hold a copy of it
    // until it runs its program, and the client would wait for the end until then.
    ::shutdown(socket_.get(), SHUT_RDWR);
    handler_.OnClosed(*this);
    loop_.Retire(*this);
}

} // namespace platform::web
