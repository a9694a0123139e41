#pragma once
// The web server's ports and the addresses the window shows for them.

#include <optional>
#include <string>
#include <string_view>

// The ports a listener uses when Server.xml gives none (it could not be read).
inline constexpr int kDesignedHttpPort = 8888;
inline constexpr int kDesignedSslPort = 443;

// `configured` unless it is no usable port, else `designed`.
int ListenPort(int configured, int designed) noexcept;

// The SSL listener's port: none when `configured` is 0 or below, which turns SSL off;
// otherwise as ListenPort with the designed SSL port.
std::optional<int> SslListenPort(int configured) noexcept;

// "http://" + host, with ":" + port unless the port is 80.
std::string ServerAddress(std::string_view host, int port);
