// Our request head and chunked body readers against Boost.Beast's request parser, a well-kept
// reader of the same grammar. The input is one request as it arrives on a connection; each
// reader frames it: accepted (whole), refused, or waiting for more.
//
// Whatever both accept must be framed alike: method, target, version, whether the body is
// chunked, the length it names, the body's bytes and the bytes the request took. A difference
// there is a place where a proxy and we could disagree on where a request ends: a failure.
//
// What only one accepts is a failure too, unless it is one of these known differences:
//
// Only we accept:
//  - a head line ending in a bare LF (RFC 9112 2.2 lets a recipient take LF as a line's end;
//    Beast asks for CRLF and waits for one);
//  - empty lines before the request line (RFC 9112 2.2 asks a server to ignore at least one);
//  - HTTP/1.2 to 1.9, read as 1.1 (RFC 9110 2.5; Beast knows 1.0 and 1.1 only);
//  - a chunk size line with an extension Beast's grammar refuses, or spaces before its ";":
//    we read the line to its CRLF (an extension cannot hold a CR in any grammar, so the
//    line's end is the same), Beast parses each extension;
//  - trailer lines Beast does not take as header fields: we skip them to the empty line,
//    bounded, and the body's end is the same;
//  - a Connection (or Proxy-Connection) value that is no list of tokens: Beast refuses it, we
//    only look for "close" and "keep-alive" in it.
// Only Beast accepts:
//  - trailer fields after a chunked body (Beast adds them to the head's fields, so the rules
//    below cannot be judged from those);
//  - a host not named plainly: HTTP/1.1 without Host, two Host lines, a Host or absolute-form
//    authority that is no valid host (RFC 9112 3.2 asks for 400; Beast leaves Host to its user);
//  - a Transfer-Encoding in HTTP/1.0 (RFC 9112 6.1: the framing is faulty), a coding other than
//    exactly "chunked", or Transfer-Encoding twice (we decode only chunked, and no reader can
//    disagree on a body that has one coding line);
//  - Content-Length given as a list ("5, 5"), or on more than one line in texts that differ
//    ("5" and "05"): we take one plain number only;
//  - a line folded onto the one before (obs-fold, which RFC 9112 5.2 lets a server refuse);
//  - past our limits: a head over 64 KB or 100 lines, a request line over 64 KB, a chunk size
//    line over 1 KB, trailers over 8 KB (Beast is given a larger head limit here).
#include "web/ChunkedBody.h"
#include "web/HttpHead.h"
#include "web/ListenerLimits.h"
#include "web/RequestFraming.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

namespace http = boost::beast::http;
using platform::web::ChunkedDecoder;
using platform::web::EqualsAsciiIgnoreCase;
using platform::web::HeadScan;
using platform::web::TrimSpaces;

enum class Verdict { Waiting, Accepted, Refused };

// A request as a reader framed it.
struct Framed {
    Verdict verdict = Verdict::Refused;
    std::string method, target;
    int version = 0;  // 10, 11
    bool chunked = false;
    std::uint64_t length = 0;  // the Content-Length, when not chunked
    std::string body;
    std::size_t consumed = 0;
};

void Fail(const char* what) {
    std::fprintf(stderr, "framing difference: %s\n", what);
    std::abort();
}

Framed Only(Verdict verdict) {
    Framed framed;
    framed.verdict = verdict;
    return framed;
}

Framed Ours(std::string_view bytes) {
    Framed framed;
    const HeadScan scan = platform::web::ScanHead(bytes);
    if (scan.outcome == HeadScan::Outcome::Incomplete)
        return Only(Verdict::Waiting);
    if (scan.outcome != HeadScan::Outcome::Complete || platform::web::RefuseHead(scan.head))
        return framed;
    const auto framing = platform::web::BodyFramingOf(scan.head);
    if (framing.lengthUnreadable)
        return framed;
    framed.method = scan.head.method;
    framed.target = scan.head.target;
    framed.version = scan.head.version == "HTTP/1.0" ? 10 : 11;
    framed.chunked = framing.chunked;
    const std::string_view rest = bytes.substr(scan.length);
    if (framing.chunked) {
        ChunkedDecoder decoder(platform::web::kMaxBodyBytes);
        const auto step = decoder.Feed(rest, &framed.body);
        if (step.state == ChunkedDecoder::State::NeedMore)
            return Only(Verdict::Waiting);
        if (step.state != ChunkedDecoder::State::Done)
            return Only(Verdict::Refused);
        framed.consumed = scan.length + step.consumed;
    } else {
        if (framing.length > platform::web::kMaxBodyBytes)
            return Only(Verdict::Refused);
        if (rest.size() < framing.length)
            return Only(Verdict::Waiting);
        framed.length = framing.length;
        framed.body = rest.substr(0, framing.length);
        framed.consumed = scan.length + framing.length;
    }
    framed.verdict = Verdict::Accepted;
    return framed;
}

// Beast's reading, and the fields it parsed (for the known differences).
struct BeastReading {
    Framed framed;
    http::request<http::string_body> message;
    bool headDone = false;
};

std::string Text(boost::beast::string_view text) {
    return std::string(text.data(), text.size());
}

BeastReading Beast(std::string_view bytes) {
    BeastReading reading;
    http::request_parser<http::string_body> parser;
    parser.header_limit(1 << 20);
    parser.body_limit(platform::web::kMaxBodyBytes);
    parser.eager(true);
    std::size_t used = 0;
    boost::beast::error_code error;
    while (!parser.is_done()) {
        const std::size_t took = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), error);
        used += took;
        if (error || took == 0)
            break;
    }
    reading.headDone = parser.is_header_done();
    if (!parser.is_done()) {
        reading.framed.verdict = error == http::error::need_more || !error ? Verdict::Waiting : Verdict::Refused;
        if (reading.headDone)
            reading.message = parser.get();
        return reading;
    }
    reading.message = parser.release();
    Framed& framed = reading.framed;
    framed.verdict = Verdict::Accepted;
    framed.method = Text(reading.message.method_string());
    framed.target = Text(reading.message.target());
    framed.version = static_cast<int>(reading.message.version());
    framed.chunked = reading.message.chunked();
    framed.body = reading.message.body();
    framed.length = framed.chunked ? 0 : framed.body.size();
    framed.consumed = used;
    return reading;
}

// The head's lines as sent (up to the first empty line after the request line).
struct HeadText {
    bool bareLf = false;
    bool leadingEmptyLines = false;
    bool fold = false;
    std::string_view requestLine;
};

HeadText ReadHeadText(std::string_view bytes) {
    HeadText text;
    text.leadingEmptyLines = !bytes.empty() && (bytes[0] == '\r' || bytes[0] == '\n');
    std::size_t at = 0;
    bool first = true;
    while (at < bytes.size()) {
        const auto end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            break;
        if (end == 0 || bytes[end - 1] != '\r')
            text.bareLf = true;
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end + 1;
        if (line.empty()) {
            if (first)
                continue;
            break;
        }
        if (first)
            text.requestLine = line;
        else if (line.front() == ' ' || line.front() == '\t')
            text.fold = true;
        first = false;
    }
    return text;
}

// What the size lines and trailers of a chunked body hold, walked by the sizes they give.
struct ChunkLines {
    bool extensions = false;  // ";" or spaces after a size
    bool trailers = false;
    bool longLine = false;    // a size line or the trailers past our bounds
};

ChunkLines ReadChunkLines(std::string_view body) {
    ChunkLines lines;
    std::size_t at = 0;
    while (at < body.size()) {
        const auto end = body.find("\r\n", at);
        if (end == std::string_view::npos)
            return lines;
        const auto line = body.substr(at, end - at);
        lines.longLine |= line.size() + 2 > ChunkedDecoder::kMaxSizeLineBytes;
        std::size_t digits = 0;
        std::uint64_t size = 0;
        while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits])) && size >> 59 == 0) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[digits])));
            size = size * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
            ++digits;
        }
        lines.extensions |= digits < line.size();
        at = end + 2;
        if (size == 0) {
            const auto last = body.find("\r\n\r\n", end);
            lines.trailers = body.substr(at, 2) != "\r\n";
            lines.longLine |= last != std::string_view::npos && last + 2 - at > ChunkedDecoder::kMaxTrailerBytes;
            return lines;
        }
        if (size > body.size() - at)
            return lines;
        at += static_cast<std::size_t>(size) + 2;
    }
    return lines;
}

bool NoTokenList(std::string_view value) {
    // Beast's list: tokens separated by commas with optional spaces around, empty elements allowed.
    constexpr std::string_view separators = "\"(),/:;<=>?@[\\]{}";
    while (true) {
        const auto comma = value.find(',');
        for (const char c : TrimSpaces(value.substr(0, comma))) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte <= 32 || byte >= 127 || separators.find(c) != std::string_view::npos)
                return true;
        }
        if (comma == std::string_view::npos)
            return false;
        value.remove_prefix(comma + 1);
    }
}

// Why we accept what Beast does not; nullptr when no known difference explains it.
const char* OnlyOursReason(std::string_view bytes, const HeadScan& scan) {
    const HeadText text = ReadHeadText(bytes);
    if (text.bareLf)
        return "bare LF";
    if (text.leadingEmptyLines)
        return "empty lines before the request line";
    const auto version = text.requestLine.substr(text.requestLine.size() - std::min<std::size_t>(8, text.requestLine.size()));
    if (version != "HTTP/1.0" && version != "HTTP/1.1")
        return "a higher minor version";
    for (const auto& [name, value] : scan.head.fields)
        if ((EqualsAsciiIgnoreCase(name, "Connection") || EqualsAsciiIgnoreCase(name, "Proxy-Connection")) &&
            NoTokenList(value))
            return "a Connection value that is no token list";
    if (platform::web::BodyFramingOf(scan.head).chunked) {
        const ChunkLines lines = ReadChunkLines(bytes.substr(scan.length));
        if (lines.extensions)
            return "chunk extensions";
        if (lines.trailers)
            return "trailers";
    }
    return nullptr;
}

// Why Beast accepts what we do not; nullptr when no known difference explains it.
const char* OnlyBeastReason(std::string_view bytes, const BeastReading& beast) {
    const HeadText text = ReadHeadText(bytes);
    if (text.fold)
        return "a folded line";
    if (text.requestLine.size() > platform::web::kMaxRequestLineBytes)
        return "a request line past our limit";
    const auto& message = beast.message;
    // Beast keeps a chunked body's trailer fields among the head's: a Host or a length there
    // would read as the head's own, so such a message is told apart by its trailers alone.
    if (message.chunked()) {
        const auto headEnd = bytes.find("\r\n\r\n");
        if (headEnd != std::string_view::npos && ReadChunkLines(bytes.substr(headEnd + 4)).trailers)
            return "trailer fields, which Beast keeps among the head's fields";
    }
    int hosts = 0;
    int codings = 0;
    int lengths = 0;
    std::size_t headBytes = 0;
    bool hostPlain = true;
    bool lengthPlain = true;
    bool onlyChunked = true;
    for (const auto& field : message) {
        const auto name = std::string_view(field.name_string().data(), field.name_string().size());
        const auto value = TrimSpaces(std::string_view(field.value().data(), field.value().size()));
        headBytes += name.size() + value.size() + 4;
        if (EqualsAsciiIgnoreCase(name, "Host")) {
            ++hosts;
            hostPlain &= platform::web::IsValidHost(value);
        } else if (EqualsAsciiIgnoreCase(name, "Transfer-Encoding")) {
            ++codings;
            onlyChunked &= EqualsAsciiIgnoreCase(value, "chunked");
        } else if (EqualsAsciiIgnoreCase(name, "Content-Length")) {
            ++lengths;
            lengthPlain &= value.find(',') == std::string_view::npos;
        }
    }
    const std::string target = Text(message.target());
    if (const auto authority = platform::web::TargetAuthority(target))
        hostPlain &= !authority->empty() && authority->front() != ':' && platform::web::IsValidHost(*authority);
    if (!hostPlain || hosts > 1 || (message.version() == 11 && hosts == 0))
        return "a host not named plainly";
    if (codings > 0 && (message.version() == 10 || codings > 1 || !onlyChunked))
        return "a coding we do not take";
    if (!lengthPlain || lengths > 1)
        return "a length list";
    if (headBytes + text.requestLine.size() > platform::web::kMaxHeadBytes ||
        static_cast<std::size_t>(std::distance(message.begin(), message.end())) > platform::web::kMaxHeaderLines)
        return "a head past our limits";
    if (message.chunked()) {
        const auto scan = platform::web::ScanHead(bytes);
        if (scan.outcome == HeadScan::Outcome::Complete && ReadChunkLines(bytes.substr(scan.length)).longLine)
            return "a chunk line past our limits";
    }
    return nullptr;
}

void Compare(const Framed& ours, const Framed& beast) {
    if (ours.method != beast.method)
        Fail("method");
    // An absolute-form target is served as its path; the target itself is the same bytes.
    if (ours.target != beast.target)
        Fail("target");
    if (ours.version != beast.version)
        Fail("version");
    if (ours.chunked != beast.chunked)
        Fail("chunked");
    if (!ours.chunked && ours.length != beast.length)
        Fail("content length");
    if (ours.body != beast.body)
        Fail("body bytes");
    if (ours.consumed != beast.consumed)
        Fail("bytes consumed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Framed ours = Ours(bytes);
    const BeastReading beast = Beast(bytes);
    const bool oursAccepts = ours.verdict == Verdict::Accepted;
    const bool beastAccepts = beast.framed.verdict == Verdict::Accepted;
    if (oursAccepts && beastAccepts) {
        Compare(ours, beast.framed);
    } else if (oursAccepts) {
        if (OnlyOursReason(bytes, platform::web::ScanHead(bytes)) == nullptr)
            Fail(beast.framed.verdict == Verdict::Waiting ? "only ours accepts; Beast waits for more"
                                                          : "only ours accepts");
    } else if (beastAccepts) {
        if (OnlyBeastReason(bytes, beast) == nullptr)
            Fail(ours.verdict == Verdict::Waiting ? "only Beast accepts; we wait for more" : "only Beast accepts");
    }
    return 0;
}
