// Records what the server's pages answer along one fixed walk through them, with what differs
// from session to session (the session id, the form token, the Date header, the program
// folder's name) masked, so that the answers of two builds can be compared byte for byte:
//
//   page_transcript before.txt     (built from the old tree)
//   page_transcript after.txt      (built from the new one)
//   cmp before.txt after.txt
//
// The walk signs in and then, step after step, fires one of the events the current page
// offers, chosen by the step's number, leaving out those that play, record or end things.

#include "HalvikFixture.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 80;
constexpr const char* kAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    if (what.empty())
        return text;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The events a page offers, in page order, each once.
std::vector<std::pair<std::string, std::string>> EventsOf(const std::string& page) {
    // Quoted plainly in scripts, and as &#39; inside an onclick attribute.
    static const std::regex call(R"(hvPost\((?:'|&#39;)([^'&]*)(?:'|&#39;),(?:'|&#39;)([^'&]*)(?:'|&#39;)\))");
    static const std::regex leftOut("play|stop|record|sign ?out|logout|logoff|exit|desktop|snapshot|tv|camera|dvd|"
                                    "admin|delete|remove|disconnect|shutdown",
                                    std::regex::icase);
    std::vector<std::pair<std::string, std::string>> events;
    std::set<std::pair<std::string, std::string>> seen;
    for (std::sregex_iterator it(page.begin(), page.end(), call), end; it != end; ++it) {
        std::pair<std::string, std::string> event{(*it)[1], (*it)[2]};
        if (!std::regex_search(event.first, leftOut) && seen.insert(event).second)
            events.push_back(std::move(event));
    }
    return events;
}

class Walker {
public:
    Walker(int port, std::string folder, std::ostream& out)
        : client_("127.0.0.1", port), folder_(std::move(folder)), out_(out) {}

    void Start() {
        token_.clear();
        Record("GET /", client_.Get("/", {{"User-Agent", kAgent}}));
        Post("sign in", {{"_event", "RegionLogin.IWRegion1.bbSignIn"},
                         {"_arg", ""},
                         {"RegionLogin.IWRegion1.eUsername", "user0"},
                         {"RegionLogin.IWRegion1.ePassword", "pw"}});
    }

    void Step(int step) {
        const auto events = EventsOf(page_);
        if (token_.empty() || events.empty()) {
            Start();
            return;
        }
        const auto& [event, argument] = events[(static_cast<std::size_t>(step) * 7) % events.size()];
        Post("step " + std::to_string(step) + ": " + event + " '" + argument + "'",
             {{"_event", event}, {"_arg", argument}});
    }

    void Get(const std::string& path) { Record("GET " + path, client_.Get(path, Headers())); }

private:
    httplib::Headers Headers() const {
        httplib::Headers headers{{"User-Agent", kAgent}};
        if (!cookie_.empty())
            headers.emplace("Cookie", cookie_);
        return headers;
    }

    void Post(const std::string& what, httplib::Params fields) {
        fields.emplace("_token", token_);
        auto answer = client_.Post("/", Headers(), fields);
        const std::string location = answer ? answer->get_header_value("Location") : std::string();
        const bool toPage = answer && answer->status == 303 && location.rfind("/?v=", 0) == 0;
        if (toPage)
            views_.push_back(location.substr(4));
        Record("POST " + what, answer);
        // The post's answer is the address of its page, which a browser loads at once.
        if (toPage)
            Record("GET <view>", client_.Get(location, Headers()));
    }

    void Record(const std::string& what, const httplib::Result& result) {
        out_ << "=== " << what << "\n";
        if (!result) {
            out_ << "no answer: " << httplib::to_string(result.error()) << "\n";
            return;
        }
        const auto setCookie = result->get_header_value("Set-Cookie");
        if (!setCookie.empty()) {
            cookie_ = setCookie.substr(0, setCookie.find(';'));
            ids_.push_back(cookie_.substr(cookie_.find('=') + 1));
        }
        page_ = result->body;
        token_ = bench::TokenOf(page_);
        out_ << result->status << "\n";
        for (const auto& [name, value] : result->headers) {
            // A file's validators name the version on disk, which differs from run to run.
            if (name == "ETag" || name == "Last-Modified")
                out_ << name << ": <version>\n";
            else if (name != "Date" && name != "Keep-Alive")
                out_ << name << ": " << Masked(value) << "\n";
        }
        out_ << "\n" << Masked(page_) << "\n";
    }

    std::string Masked(std::string text) const {
        text = ReplaceAll(std::move(text), token_, "<token>");
        text = ReplaceAll(std::move(text), folder_, "<folder>");
        for (const auto& id : ids_)
            text = ReplaceAll(std::move(text), id, "<session>");
        for (const auto& view : views_)
            text = ReplaceAll(std::move(text), view, "<view>");
        return text;
    }

    httplib::Client client_;
    std::string folder_;  // the program folder, named after this process
    std::ostream& out_;
    std::string cookie_, token_, page_;
    std::vector<std::string> ids_;
    std::vector<std::string> views_;  // the pages' addresses, random
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_transcript OUT.txt\n");
        return 2;
    }
    // A name of one length whatever the process number, so that the answers' lengths are too.
    char name[40];
    std::snprintf(name, sizeof name, "halvik-transcript-%010d", static_cast<int>(::getpid()));
    const auto folder = fs::temp_directory_path() / name;
    fs::create_directories(folder / "Files");
    ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
    InitAppPathsFor(folder);
    // The program's own page templates, so that the pages are laid out as users see them.
    fs::copy(HALVIK_TEMPLATES, folder / "Templates", fs::copy_options::recursive);
    bench::WriteCatalogues(folder, 300);
    bench::WriteAccounts(folder, 1, "AudioAccess=\"TRUE\" VideoAccess=\"TRUE\" ImageAccess=\"TRUE\"");
    std::ofstream(folder / "Files" / "note.htm") << "<html><body>a static page</body></html>";
    {
        std::ofstream out(argv[1], std::ios::binary);
        bench::HalvikServer server;
        Walker walker(server.port, folder.string(), out);
        walker.Start();
        for (int step = 0; step < kSteps; ++step)
            walker.Step(step);
        walker.Get("/files/note.htm");
        walker.Get("/files/missing.htm");
        walker.Get("/favicon.ico");
    }
    fs::remove_all(folder);
    return 0;
}
