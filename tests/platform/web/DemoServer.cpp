/*
 * Runs the demo application on a real HTTP server in a temporary folder and drives it the way a
 * browser would. WriteDemoFiles lays out the served folders: plain pages, a picture, a nested
 * file, a "$" generated file, one file of each type, a template with placeholders, and a secret
 * outside Files with a symbolic link to it. DemoServer writes these files and then starts the
 * server on a free loopback port with its fake clock. DemoBrowser sends its user agent, its Accept
 * header and the session cookie with each request, keeps the last answer, follows a post's 303 to
 * its page, and takes the form token from each page for the next Click. RawGet sends a request
 * over a bare socket, exactly as written.
 */
#include "DemoServer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

namespace demo {

void WriteDemoFiles(const testsupport::TempFolder& folder) {
    folder.Write("Files/help.htm", "<html><body>help page</body></html>");
    folder.Write("Files/logout.htm", "<html><body>signed out</body></html>");
    folder.Write("Files/Pics/Arrow.GIF", "GIF89a-arrow");
    folder.Write("Files/sub/inner.txt", "inner text");
    folder.Write("Files/$gen1.htm", "generated");
    for (const char* name : {"a.jpg", "a.bmp", "a.png", "a.js", "a.css"})
        folder.Write(std::string("Files/types/") + name, "x");
    // secret.txt sits beside Files/, outside every served folder, and link.txt points at it
    // through a relative link.
    folder.Write("secret.txt", "TOP-SECRET");
    folder.Write("Templates/Second.htm",
                 "<html><head><title>tpl</title></head><body><h1>Template marker</h1>"
                 "<div>{{lblSecond}}</div><div>{{ btnBack }}</div>{{NoSuchThing}}</body></html>");
    // An error from create_symlink goes into ec and is not thrown, so where links cannot be made,
    // link.txt is simply absent.
    std::error_code ec;
    std::filesystem::create_symlink("../secret.txt", folder / "Files/link.txt", ec);
}

bool MakeCertificate(const testsupport::TempFolder& folder, const std::string& password) {
    // The key is encrypted with `password`, and the tool's output is discarded; only the exit
    // status decides the result.
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -days 1 -subj /CN=127.0.0.1 -passout 'pass:" +
        password + "' -keyout '" + (folder / "key.pem").string() + "' -out '" +
        (folder / "cert.pem").string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

DemoServer::DemoServer(DemoServerOptions options) {
    WriteDemoFiles(folder_);
    platform::web::WebServerSettings settings;
    // Files comes before Templates in the folder list.
    settings.folders = {folder_ / "Files", folder_ / "Templates"};
    settings.host = "127.0.0.1";
    settings.maxSessions = options.maxSessions;
    settings.listener.workers = 8;
    server_ = std::make_unique<platform::web::WebServer>(controller_, settings, &clock_);
    // Port 0 asks for any free port; StartHttp returns the port it bound, which Port() then
    // reports.
    port_ = server_->StartHttp(0);
}

DemoServer::~DemoServer() {
    // Stop runs in the destructor body, before any member is destroyed, so the server stops while
    // controller_ and clock_ still exist.
    server_->Stop();
}

DemoBrowser::DemoBrowser(int port, std::string userAgent, std::string accept)
    : client_("127.0.0.1", port), userAgent_(std::move(userAgent)), accept_(std::move(accept)) {
    // Without keep-alive each request opens a new connection, unless KeepConnection turns it back
    // on; reads wait at most 10 seconds.
    client_.set_keep_alive(false);
    client_.set_read_timeout(10, 0);
}

std::string DemoBrowser::LastHeader(const std::string& name) const {
    auto it = headers_.find(name);
    return it == headers_.end() ? std::string() : it->second;
}

// Keeps an answer's headers, body and session cookie as a browser does.
void DemoBrowser::KeepAnswer(const httplib::Response& answer) {
    headers_ = answer.headers;
    page_ = answer.body;
    const auto setCookie = LastHeader("Set-Cookie");
    if (!setCookie.empty())
        cookie_ = setCookie.substr(0, setCookie.find(';'));
}

int DemoBrowser::Take(const httplib::Result& result) {
    if (!result)
        return -1;
    KeepAnswer(*result);
    // A post is answered with the address of its page, which a browser loads at once.
    const std::string location = LastHeader("Location");
    // Only a 303 to a "/?..." address is followed, with one recursive Take per redirect, and that
    // address becomes LastView.
    if (result->status == 303 && location.rfind("/?", 0) == 0) {
        lastView_ = location;
        return Take(client_.Get(location, BrowserHeaders()));
    }
    // A page with no token leaves the previous token in place.
    static const std::regex token(R"re(name="_token" value="([0-9a-f]+)")re");
    std::smatch match;
    if (std::regex_search(page_, match, token))
        token_ = match[1];
    else if (std::regex_search(page_, match, std::regex(R"re(name="_token" value="([0-9a-f]+)"/>)re")))
        token_ = match[1];
    return result->status;
}

void DemoBrowser::ConnectFrom(const std::string& address) {
    // Each new socket is bound to `address` before it connects, so the server sees that loopback
    // address as the remote one.
    client_.set_socket_options([address](int socket) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    });
}

httplib::Headers DemoBrowser::BrowserHeaders() const {
    httplib::Headers headers{{"User-Agent", userAgent_}, {"Accept", accept_}};
    if (!cookie_.empty())
        headers.emplace("Cookie", cookie_);
    return headers;
}

int DemoBrowser::Start() {
    return Take(client_.Get("/", BrowserHeaders()));
}

int DemoBrowser::Load(const std::string& address) {
    return Take(client_.Get(address, BrowserHeaders()));
}

int DemoBrowser::Click(const std::string& event, const std::string& argument,
                       std::map<std::string, std::string> fields, Answer answer) {
    // Input fields go in first, then the token, event and argument.
    std::multimap<std::string, std::string> all(fields.begin(), fields.end());
    all.emplace("_token", token_);
    all.emplace("_event", event);
    all.emplace("_arg", argument);
    // Followed goes through PostRaw and Take, so the redirect is followed and the token refreshed;
    // AsSent keeps the post's own answer and does not read a token.
    if (answer == Answer::Followed)
        return PostRaw(all);
    httplib::Params params(all.begin(), all.end());
    auto result = client_.Post("/", BrowserHeaders(), params);
    if (!result)
        return -1;
    KeepAnswer(*result);
    return result->status;
}

int DemoBrowser::PostRaw(const std::multimap<std::string, std::string>& fields) {
    httplib::Params params(fields.begin(), fields.end());
    return Take(client_.Post("/", BrowserHeaders(), params));
}

int DemoBrowser::PostMultipart(const std::multimap<std::string, std::string>& fields) {
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : fields)
        items.push_back({name, value, "", ""});
    return Take(client_.Post("/", BrowserHeaders(), items));
}


int DemoBrowser::GetFile(const std::string& path, const httplib::Headers& extra) {
    // Unlike BrowserHeaders, no Accept header is sent. The answer does not pass through Take, so
    // the cookie and token stay unchanged.
    httplib::Headers headers{{"User-Agent", userAgent_}};
    headers.insert(extra.begin(), extra.end());
    if (!cookie_.empty())
        headers.emplace("Cookie", cookie_);
    auto result = client_.Get(path, headers);
    if (!result)
        return -1;
    headers_ = result->headers;
    page_ = result->body;
    return result->status;
}

std::string ResultText(const std::string& page) {
    // Plain searching: std::regex recurses per character and overflows on long texts.
    const auto span = page.find("<span id=\"lblResult\"");
    const auto open = span == std::string::npos ? span : page.find('>', span);
    const auto close = open == std::string::npos ? open : page.find("</span>", open);
    return close == std::string::npos ? std::string("<none>") : page.substr(open + 1, close - open - 1);
}

RawReply RawGet(int port, const std::string& target, const std::string& cookie) {
    RawReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    // Connection: close makes the server close after its reply, which is what ends the receive
    // loop below.
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!cookie.empty())
        request += "Cookie: " + cookie + "\r\n";
    request += "\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        response.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // In "HTTP/1.1 200 OK" the characters at 9 to 11 are "200". The status stays 0 when the
    // connect fails or no status line came back.
    if (response.size() > 12 && response.compare(0, 5, "HTTP/") == 0)
        reply.status = std::stoi(response.substr(9, 3));
    const auto bodyStart = response.find("\r\n\r\n");
    // The body is everything after the first blank line, taken as raw bytes.
    if (bodyStart != std::string::npos)
        reply.body = response.substr(bodyStart + 4);
    return reply;
}

} // namespace demo
