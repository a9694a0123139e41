#pragma once
// Qt's VNC platform ("vnc:port=5901") as the programs meet it: its server listens on every
// address, IPv6 and IPv4, and a port it cannot take leaves the window out of every viewer's
// sight without a word to the program. So the port is judged before Qt starts.

#include <optional>
#include <string>
#include <string_view>

namespace platform::desktop {

// The port Qt's VNC server takes when its entry names none.
inline constexpr int kDefaultVncPort = 5900;

// Whether a platform entry ("vnc:size=800x600:port=5901") is Qt's VNC platform.
bool IsVncPlatform(std::string_view entry);

// The port a VNC platform entry listens on, as Qt reads it (the digits of its `port=`
// parameter, cut to 16 bits).
int VncPort(std::string_view entry);

// The entry with its port set to `port`; its other parameters kept.
std::string WithVncPort(std::string_view entry, int port);

// Why a listener on every address cannot take `port` (its error text); empty when it can.
std::string TcpPortProblem(int port);

// The first port from `first` up to 65535 that a listener on every address can take.
std::optional<int> FirstFreeTcpPort(int first);

} // namespace platform::desktop
