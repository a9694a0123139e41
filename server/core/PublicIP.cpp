#include "PublicIP.h"

#include "AppPaths.h"
#include "LocalTime.h"
#include "data/DataValue.h"
#include "data/IniFile.h"
#include "net/HttpGet.h"

#include <cstdlib>
#include <optional>

namespace {

constexpr std::string_view kSection = "IPLOOKUP";
constexpr std::string_view kBuiltInPage = "http://checkip.dyndns.org/";
constexpr std::string_view kDefaultMarker = "Current IP Address:";

// Short enough that a dead page delays start-up and a new session only briefly.
const platform::net::HttpGetOptions kRequestLimits{std::chrono::milliseconds(3000),
                                                   std::chrono::milliseconds(5000)};

std::string DefaultPage() {
    if (const char* configured = std::getenv("HALVIK_IPLOOKUP_DEFAULT"))
        return configured;
    return std::string(kBuiltInPage);
}

} // namespace

std::string ParsePublicIP(std::string_view page, std::string_view marker) {
    // An empty marker is never found, as the old text search had it.
    const auto at = marker.empty() ? std::string_view::npos : page.find(marker);
    if (at == std::string_view::npos)
        return {};
    auto rest = page.substr(at + marker.size());
    while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= ' ')
        rest.remove_prefix(1);
    std::size_t length = 0;
    while (length < rest.size() && ((rest[length] >= '0' && rest[length] <= '9') || rest[length] == '.'))
        ++length;
    return std::string(rest.substr(0, length));
}

std::string LookupPublicIP() {
    platform::data::IniFile ini(AppPaths().MainIniFile);
    const auto host = ini.ReadString(kSection, "HOST", DefaultPage());
    const auto marker = ini.ReadString(kSection, "Parse", kDefaultMarker);
    const auto storedIP = ini.ReadString(kSection, "IP", "");

    std::optional<std::string> error;
    std::string found;
    if (!host.empty()) {
        // Only a request that got no answer counts as a connection failure; any page that
        // came back is searched for the marker.
        if (const auto page = platform::net::HttpGet(host, kRequestLimits))
            found = ParsePublicIP(page->body, marker);
        else
            error = "Unable to connect to " + host;
    }

    ini.WriteString(kSection, "LastChecked", platform::data::DisplayDateTime(LocalNow()));
    if (found.empty() && !error)
        error = "Unable to lookup IP";
    ini.WriteString(kSection, "Last Error", error.value_or("None"));
    if (!found.empty()) {
        ini.WriteString(kSection, "IP", found);
        return found;
    }
    return storedIP;
}
