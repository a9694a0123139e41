/*
 * Builds the bytes of an answer's head: a status line with a Date line rebuilt at most once a
 * second per thread, an optional Connection line chosen from keep-alive and HTTP version, then
 * length, type, the response's own headers and the security headers, closed by the blank line.
 * Callers append the status lines first and the fields after them. NamesConnection tells
 * AppendStatusLines to leave its Connection line out, and AsksToClose lets a response's own
 * "Connection: close" end the connection.
 */
#include "web/HttpAnswer.h"

#include "text/CaseFold.h"
#include "web/HttpDate.h"
#include "web/SecurityHeaders.h"

#include <charconv>
#include <ctime>

namespace platform::web {

namespace {

void AppendNumber(std::string& out, std::uint64_t value) {
    char digits[24];
    // Twenty-four bytes hold any 64-bit value, which has at most twenty digits, so the conversion
    // cannot fail and ptr marks where the digits end.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendLine(std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
}

// "Date: ...\r\n" for this second, made once a second per thread.
std::string_view DateLine() {
    // Both start empty in each thread, so the first call there builds the line; the returned view
    // stays valid until a later call on the same thread, in another second, rebuilds it.
    thread_local std::time_t made = 0;
    thread_local std::string line;
    const std::time_t now = std::time(nullptr);
    if (now != made) {
        line = "Date: " + FormatHttpDate(now) + "\r\n";
        made = now;
    }
    return line;
}

} // namespace

std::string_view ReasonPhrase(int status) noexcept {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // The status line still gets its space, so 299 goes out as "HTTP/1.1 299 " followed by CRLF.
    default: return "";
    }
}

bool StatusHasNoBody(int status) noexcept {
    // 100 and 101 fall under the first test, which covers every 1xx status.
    return status < 200 || status == 204 || status == 304;
}

void AppendStatusLines(std::string& out, int status, bool keepAlive, bool http10, bool namesConnection) {
    out += "HTTP/1.1 ";
    AppendNumber(out, static_cast<std::uint64_t>(status));
    out += ' ';
    out += ReasonPhrase(status);
    out += "\r\n";
    out += DateLine();
    // The response's own Connection header is written with its other fields, so adding one here
    // would send two.
    if (namesConnection)
        return;
    // HTTP/1.1 keeps the connection by default, so only an HTTP/1.0 client needs keep-alive said
    // aloud.
    if (!keepAlive)
        out += "Connection: close\r\n";
    else if (http10)
        out += "Connection: keep-alive\r\n";
}

void AppendAnswerFields(std::string& out, const WebResponse& response, std::uint64_t length) {
    if (!StatusHasNoBody(response.status)) {
        out += "Content-Length: ";
        AppendNumber(out, length);
        out += "\r\n";
    }
    AppendLine(out, "Content-Type", response.contentType);
    for (const auto& [name, value] : response.headers)
        AppendLine(out, name, value);
    for (const auto& [name, value] : kSecurityHeaders)
        AppendLine(out, name, value);
    out += "\r\n";
}

bool NamesConnection(const WebResponse& response) noexcept {
    for (const auto& header : response.headers)
        if (platform::text::EqualsIgnoreCase(header.first, "Connection"))
            return true;
    return false;
}

bool AsksToClose(const WebResponse& response) noexcept {
    for (const auto& [name, value] : response.headers)
        if (platform::text::EqualsIgnoreCase(name, "Connection") && platform::text::EqualsIgnoreCase(value, "close"))
            return true;
    return false;
}

} // namespace platform::web
