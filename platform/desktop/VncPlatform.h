#pragma once
// Qt's VNC platform ("vnc:port=5901") as the programs meet it: its server listens on every
// address, IPv6 and IPv4, and a port it cannot take leaves the window out of every viewer's
// sight without a word to the program. So the port is judged before Qt starts.

#include <chrono>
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

// The same, trying at most `count` ports (a search bounded in time: each try is one bind).
std::optional<int> FirstFreeTcpPort(int first, int count);

// The port of the first VNC entry of a platform list ("xcb;vnc:port=5901" gives 5901); nothing
// when it has none.
std::optional<int> VncPortOfList(std::string_view platformList);

// Whether a VNC server on 127.0.0.1:`port` greets with its protocol version ("RFB 003.008")
// within `timeout`: a window shows there.
bool VncServerGreets(int port, std::chrono::milliseconds timeout);

} // namespace platform::desktop
