// The server's own work for one postback of the grid page of bench_web, without the HTTP
// library: the post (session lookup and lock, token, event, redirect) and the GET of the
// address it leads to (the render), called on the dispatcher as the listener calls it. Prints
// the CPU time per postback (median of alternated rounds) and how many of them were answered
// on the calling thread, as a listener's I/O thread answers quick ones. With a file name, also
// writes the last page there with its form token masked, to compare two builds byte for byte.

#include "Alternated.h"
#include "GridBench.h"

#include "web/Dispatcher.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

using namespace platform::web;

constexpr int kRounds = 7;
constexpr int kPostbacksPerRound = 3000;
constexpr const char* kAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

std::string TokenOf(const std::string& page) {
    static const std::string marker = "name=\"_token\" value=\"";
    const auto at = page.find(marker);
    return at == std::string::npos ? std::string() : page.substr(at + marker.size(), 32);
}

std::string HeaderOf(const WebResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return {};
}

WebRequest Request(const char* method, std::string query, const std::string& cookie) {
    WebRequest request;
    request.method = method;
    request.path = "/";
    request.query = std::move(query);
    request.remoteAddress = "127.0.0.2";
    request.userAgent = kAgent;
    request.accept = "text/html";
    request.cookie = cookie;
    return request;
}

struct Browser {
    std::string cookie;
    std::string token;
    std::string page;
    int quick = 0;  // answers given on the calling thread
};

// As the listener does: the quick way when the dispatcher takes it, else a worker's.
WebResponse Answer(Dispatcher& dispatcher, const WebRequest& request, Browser& browser) {
    std::optional<WebResponse> quick = dispatcher.TryQuickPostback(request);
    if (!quick)
        quick = dispatcher.TryQuickView(request);
    if (quick) {
        ++browser.quick;
        if (dispatcher.HasPendingCloses())
            dispatcher.ClosePending();
        return std::move(*quick);
    }
    return dispatcher.Handle(request);
}

bool Postback(Dispatcher& dispatcher, Browser& browser) {
    WebRequest post = Request("POST", {}, browser.cookie);
    post.fields = {{kTokenField, browser.token}, {kEventField, "btnRefresh"}, {kArgumentField, ""}};
    const WebResponse redirect = Answer(dispatcher, post, browser);
    const std::string location = HeaderOf(redirect, "Location");
    if (redirect.status != 303 || location.rfind("/?", 0) != 0)
        return false;
    WebResponse page = Answer(dispatcher, Request("GET", location.substr(2), browser.cookie), browser);
    browser.token = TokenOf(page.body);
    browser.page = std::move(page.body);
    return page.status == 200 && !browser.token.empty();
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = std::filesystem::temp_directory_path() / ("halvik-bench-pagepath-" + std::to_string(::getpid()));
    bench::GridController controller;
    SteadyClock clock;
    SessionRegistry sessions(clock, 1000, [&](Session& session) { controller.OnCloseSession(session); });
    Dispatcher dispatcher(controller, sessions, {folder / "Files", folder / "Templates"});

    Browser browser;
    const WebResponse first = dispatcher.Handle(Request("GET", {}, {}));
    const std::string cookie = HeaderOf(first, "Set-Cookie");
    browser.cookie = cookie.substr(0, cookie.find(';'));
    browser.token = TokenOf(first.body);
    if (first.status != 200 || browser.token.empty()) {
        std::fprintf(stderr, "the grid page did not load\n");
        return 1;
    }
    std::vector<double> perPostback;
    for (int round = 0; round < kRounds; ++round) {
        const double before = ThreadCpuSeconds();
        for (int post = 0; post < kPostbacksPerRound; ++post) {
            if (!Postback(dispatcher, browser)) {
                std::fprintf(stderr, "a postback failed\n");
                return 1;
            }
        }
        perPostback.push_back((ThreadCpuSeconds() - before) * 1e6 / kPostbacksPerRound);
    }
    sessions.CloseAll();
    const int answers = 2 * kRounds * kPostbacksPerRound;
    std::printf("grid page postback without HTTP: %.1f us CPU (median of %d rounds, %.1f-%.1f), page %zu bytes, "
                "%d of %d answers quick\n",
                bench::Median(perPostback), kRounds, *std::min_element(perPostback.begin(), perPostback.end()),
                *std::max_element(perPostback.begin(), perPostback.end()), browser.page.size(), browser.quick, answers);
    if (argc > 1) {
        std::string page = browser.page;
        const auto at = page.find(browser.token);
        if (at != std::string::npos)
            page.replace(at, browser.token.size(), "<token>");
        std::ofstream(argv[1], std::ios::binary) << page;
    }
    return 0;
}
