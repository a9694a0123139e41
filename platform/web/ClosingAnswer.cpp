#include "web/ClosingAnswer.h"

#include "web/SecurityHeaders.h"

#include <gnutls/gnutls.h>
#include <microhttpd.h>

#include <sys/socket.h>

#include <cerrno>

namespace platform::web {

namespace {

std::string Serialise(const WebResponse& response) {
    const char* reason = MHD_get_reason_phrase_for(static_cast<unsigned>(response.status));
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      (reason != nullptr ? reason : "") + "\r\n";
    auto header = [&out](const std::string& name, const std::string& value) {
        out += name + ": " + value + "\r\n";
    };
    header("Connection", "close");
    header("Content-Length", std::to_string(response.body.size()));
    header("Content-Type", response.contentType);
    for (const auto& [name, value] : response.headers)
        header(name, value);
    for (const auto& [name, value] : kSecurityHeaders)
        header(name, value);
    return out + "\r\n" + response.body;
}

} // namespace

void WriteClosingAnswer(MHD_Connection& connection, bool https, const WebResponse& response) {
    const std::string bytes = Serialise(response);
    if (https) {
        const auto* info = MHD_get_connection_info(&connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
        if (info == nullptr || info->tls_session == nullptr)
            return;
        auto* session = static_cast<gnutls_session_t>(info->tls_session);
        ssize_t sent;
        do
            sent = gnutls_record_send(session, bytes.data(), bytes.size());
        while (sent == GNUTLS_E_INTERRUPTED);
        // The client reads the answer and then the end; it may still send meanwhile.
        gnutls_bye(session, GNUTLS_SHUT_WR);
        return;
    }
    const auto* info = MHD_get_connection_info(&connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr)
        return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(info->connect_fd, bytes.data() + done, bytes.size() - done,
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        done += static_cast<std::size_t>(sent);
    }
    ::shutdown(info->connect_fd, SHUT_WR);
}

} // namespace platform::web
