#include "web/BrowserKind.h"

#include "text/CaseFold.h"

#include <charconv>
#include <string>

namespace platform::web {

namespace {

using platform::text::ContainsIgnoreCase;

// The quality of `type` in an Accept header (0 when absent; 1 when given without q).
double AcceptQuality(std::string_view accept, std::string_view type) {
    std::size_t start = 0;
    while (start <= accept.size()) {
        auto end = accept.find(',', start);
        if (end == std::string_view::npos)
            end = accept.size();
        std::string_view entry = accept.substr(start, end - start);
        start = end + 1;
        const auto semicolon = entry.find(';');
        std::string_view media = entry.substr(0, semicolon);
        while (!media.empty() && media.front() == ' ')
            media.remove_prefix(1);
        while (!media.empty() && media.back() == ' ')
            media.remove_suffix(1);
        if (!platform::text::EqualsIgnoreCase(media, type))
            continue;
        double quality = 1.0;
        const auto q = entry.find("q=", semicolon == std::string_view::npos ? entry.size() : semicolon);
        if (q != std::string_view::npos) {
            const std::string value(entry.substr(q + 2));
            try {
                quality = std::stod(value);
            } catch (const std::exception&) {
                quality = 0;
            }
        }
        return quality;
    }
    return 0;
}

} // namespace

bool PrefersWml(std::string_view accept) {
    const double wml = AcceptQuality(accept, "text/vnd.wap.wml");
    return wml > 0 && wml > AcceptQuality(accept, "text/html");
}

BrowserKind ClassifyBrowser(std::string_view userAgent, std::string_view accept) {
    if (PrefersWml(accept))
        return BrowserKind::Wap;
    // Order matters: Opera and Edge also say "Chrome", many say "Mozilla" and "Gecko".
    if (ContainsIgnoreCase(userAgent, "Opera") || ContainsIgnoreCase(userAgent, "OPR/"))
        return BrowserKind::Opera;
    if (ContainsIgnoreCase(userAgent, "MSIE ") || ContainsIgnoreCase(userAgent, "Trident/"))
        return BrowserKind::InternetExplorer;
    if (ContainsIgnoreCase(userAgent, "Netscape"))
        return BrowserKind::Netscape;
    if (ContainsIgnoreCase(userAgent, "AppleWebKit/"))
        return BrowserKind::WebKit;
    if (ContainsIgnoreCase(userAgent, "Gecko/") && ContainsIgnoreCase(userAgent, "Firefox/"))
        return BrowserKind::Gecko;
    return BrowserKind::Unsupported;
}

} // namespace platform::web
