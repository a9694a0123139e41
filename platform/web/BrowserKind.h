#pragma once
// Which browser sent a request, from its User-Agent and Accept headers: the supported ones get
// pages, WAP phones get WML decks, every other client a short refusal and no session.

#include <string_view>

namespace platform::web {

enum class BrowserKind {
    InternetExplorer,
    Netscape,
    Opera,
    Gecko,   // Firefox and the other Gecko browsers of today
    WebKit,  // Chrome, Edge, Safari and the other WebKit/Blink browsers
    Wap,
    Unsupported,
};

BrowserKind ClassifyBrowser(std::string_view userAgent, std::string_view accept);

// Does the Accept header rank WML above HTML (or offer WML without HTML)?
bool PrefersWml(std::string_view accept);

} // namespace platform::web
