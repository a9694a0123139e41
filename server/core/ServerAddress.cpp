/*
 * Picks the ports the listeners use from the configured ones and builds the address shown for
 * them.
 */
#include "ServerAddress.h"

int ListenPort(int configured, int designed) noexcept {
    return configured > 0 && configured <= 65535 ? configured : designed;
}

std::optional<int> SslListenPort(int configured) noexcept {
    if (configured <= 0)
        return std::nullopt;
    // A positive port above 65535 falls back to 443.
    return ListenPort(configured, kDesignedSslPort);
}

std::string ServerAddress(std::string_view host, int port) {
    std::string address = "http://" + std::string(host);
    if (port != 80)
        address += ":" + std::to_string(port);
    return address;
}
