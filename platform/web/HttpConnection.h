#pragma once
// One client connection of a listener, on its I/O loop: reads request heads and bodies within
// the limits of ListenerLimits.h, hands each whole request to the listener, and writes the
// answers in order, a file streamed from disk. Kept alive between requests unless the client,
// the answer or a refusal ends it. An idle or slow connection costs its buffers, never a thread.

#include "files/FileDescriptor.h"
#include "web/ChunkedBody.h"
#include "web/HeadDeadline.h"
#include "web/HttpHead.h"
#include "web/IoLoop.h"
#include "web/TlsSession.h"
#include "web/WebRequest.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::web {

// What a whole request brings to the listener: the head's lines it reads, and the body.
struct HttpRequest {
    std::string method;
    std::string target;  // as sent
    std::string userAgent;
    std::string accept;
    std::string cookie;
    std::string ifNoneMatch;
    std::string ifModifiedSince;
    std::string contentType;
    std::string body;  // only when the listener keeps it
};

// An answer's lines after its status lines, and (over TLS) its body, made once and sent to many.
struct KeptAnswer {
    std::string fields;
    std::string body;
};

// A small file's bytes, read whole into `into`; false (and `into` empty) when the read comes short.
bool ReadWholeFile(const WebResponse& response, std::string& into);

class HttpConnection final : public HeadDeadline::Watched, public IoLoop::Watcher {
public:
    using Clock = std::chrono::steady_clock;

    class Handler {
    public:
        virtual ~Handler() = default;
        // A head has arrived. An answer refuses the request at once; nullopt reads its body,
        // which is kept when `keepBody` is set.
        virtual std::optional<WebResponse> OnHead(HttpConnection& connection, const RequestHead& head,
                                                  bool hasBody, bool& keepBody) = 0;
        // The whole request is in. An answer now, or nullopt when it comes later through
        // Resume, from any thread.
        virtual std::optional<WebResponse> OnRequest(HttpConnection& connection, HttpRequest& request) = 0;
        // The answer kept for `response`, when it is one that is sent alike to everyone.
        virtual std::shared_ptr<const KeptAnswer> Kept(WebResponse& response) = 0;
        // The connection ends (its socket still open).
        virtual void OnClosed(HttpConnection& connection) = 0;
    };

    // Takes `socket`; with `tls` the connection speaks TLS over it.
    HttpConnection(IoLoop& loop, Handler& handler, platform::files::FileDescriptor socket,
                   std::string address, const TlsServerContext* tls);
    ~HttpConnection() override;

    const std::string& Address() const noexcept { return address_; }
    IoLoop& Loop() const noexcept { return loop_; }
    bool IsHttps() const noexcept { return tls_ != nullptr; }
    // The access list's answer when the connection was accepted; set by the listener.
    std::optional<std::string> refusal;
    // The server's address the connection came in on (dotted IPv4; empty when unknown); set by
    // the listener.
    std::string localAddress;

    // From any thread: the answer to the request handed over without one.
    void Resume(WebResponse response);
    // Starts reading (or the handshake); on the loop's thread, once adopted.
    void Start();
    // Ends the connection now; on the loop's thread.
    void End() { Close(); }

    void OnEvents(std::uint32_t events) override;
    void OnTick(Clock::time_point now) override;

private:
    enum class State { Handshake, ReadingHead, ReadingBody, Waiting, Writing, Lingering, Closed };

    // Moves the connection on until it must wait for its socket or a worker.
    void Advance();
    // Reads what the socket holds into the buffer: false when nothing more can come now
    // (the socket would block, or the connection ended).
    bool ReadMore();
    bool TakeHead();
    bool TakeBody();
    void Dispatch();
    void Send(WebResponse response);
    void SendRefusal(WebResponse response);
    // Writes what is pending: true when all of it is out.
    bool Flush();
    bool FlushPieces();
    // After a write of `sent` bytes (or kWait, kFailed): true when bytes moved; a failure closes.
    bool Moved(ssize_t sent);
    bool FlushFile();
    void AnswerDone();
    void Drain();
    void Close();
    ssize_t Receive(char* into, std::size_t size);
    ssize_t Transmit(const char* bytes, std::size_t size);

    IoLoop& loop_;
    Handler& handler_;
    platform::files::FileDescriptor socket_;
    std::string address_;
    std::unique_ptr<TlsSession> tls_;
    State state_ = State::ReadingHead;
    Clock::time_point lastActivity_ = Clock::now();
    bool readable_ = true;  // the socket may hold bytes not yet read
    Clock::time_point lingerUntil_{};

    // What has been read and not yet taken.
    std::string input_;
    std::size_t inputStart_ = 0;
    std::size_t headSearchFrom_ = 0;

    // The request at hand.
    HttpRequest request_;
    bool keepAlive_ = true;
    bool http10_ = false;
    bool headRequest_ = false;
    bool keepBody_ = false;
    std::optional<std::uint64_t> bodyLeft_;  // a length's remainder; none for a chunked body
    std::optional<ChunkedDecoder> chunked_;
    std::uint64_t bodyBytes_ = 0;
    bool bodyUnread_ = false;  // some of the request's body has not been read
    Clock::time_point headArrived_{};

    // The answer going out: its pieces of bytes, then a file.
    std::string head_;
    std::string body_;
    std::shared_ptr<const KeptAnswer> kept_;
    // Status lines (and the rest of a head made here), a kept head's lines, the body.
    static constexpr std::size_t kPieces = 3;
    std::string_view pieces_[kPieces];
    std::size_t piece_ = 0;
    platform::files::FileDescriptor file_;
    std::uint64_t fileOffset_ = 0;
    std::uint64_t fileLeft_ = 0;
    std::unique_ptr<char[]> fileChunk_;  // over TLS: the file's bytes being written
    std::size_t chunkSize_ = 0;
    std::size_t chunkSent_ = 0;
    bool closeAfter_ = false;
};

} // namespace platform::web
