#include "ServerAddress.h"

int ListenPort(int configured, int designed) noexcept {
    return configured > 0 && configured <= 65535 ? configured : designed;
}

std::string ServerAddress(std::string_view host, int port) {
    std::string address = "http://" + std::string(host);
    if (port != 80)
        address += ":" + std::to_string(port);
    return address;
}
