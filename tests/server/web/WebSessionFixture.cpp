#include "WebSessionFixture.h"

#include "AppPaths.h"
#include "DataModule.h"
#include "PasswordHash.h"
#include "support/ServerXml.h"
#include "web/HtmlEscape.h"

#include <cstdlib>
#include <regex>

#include <pthread.h>

namespace sessiontest {

namespace {

const char* const kAccessFields[] = {"AudioAccess", "VideoAccess", "ImageAccess", "TVAccess",
                                     "CameraAccess", "DVDAccess", "DesktopAccess", "AdminAccess",
                                     "DocAccess", "BookMarkAccess"};

std::string Bool(bool value) {
    return value ? "TRUE" : "FALSE";
}

} // namespace

std::string XmlAttribute(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UsersXml(const std::vector<UserRow>& rows) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="UserID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)"
        R"(<FIELD attrname="Username" fieldtype="string" WIDTH="50"/><FIELD attrname="userpassword" fieldtype="string" WIDTH="50"/>)"
        R"(<FIELD attrname="Firstname" fieldtype="string" WIDTH="25"/><FIELD attrname="LastName" fieldtype="string" WIDTH="30"/>)"
        R"(<FIELD attrname="UserActive" fieldtype="boolean"/><FIELD attrname="Port" fieldtype="i4"/>)"
        R"(<FIELD attrname="fullaccess" fieldtype="boolean"/><FIELD attrname="AudioProfile" fieldtype="string" WIDTH="50"/>)"
        R"(<FIELD attrname="CustomAudProfile" fieldtype="string" WIDTH="300"/><FIELD attrname="VideoProfile" fieldtype="string" WIDTH="50"/>)"
        R"(<FIELD attrname="CustomVidProfile" fieldtype="string" WIDTH="300"/>)";
    for (const char* field : kAccessFields)
        xml += std::string(R"(<FIELD attrname=")") + field + R"(" fieldtype="boolean"/>)";
    xml += R"(</FIELDS><PARAMS AUTOINCVALUE="2000"/></METADATA><ROWDATA>)";
    int id = 1001;
    for (const auto& row : rows) {
        xml += "<ROW UserID=\"" + std::to_string(id++) + "\" Username=\"" + XmlAttribute(row.name) +
               "\" userpassword=\"" + XmlAttribute(row.plainPassword ? row.password : HashPassword(row.password)) +
               "\" UserActive=\"" + Bool(row.active) + "\" Port=\"" + std::to_string(row.port) +
               "\" AudioProfile=\"" + row.audioProfile + "\" VideoProfile=\"256Video\"";
        for (const char* field : kAccessFields)
            xml += std::string(" ") + field + "=\"" + Bool(row.access.count(field) != 0) + "\"";
        xml += "/>";
    }
    return xml + "</ROWDATA></DATAPACKET>";
}

std::string AudioLibraryXml(const std::vector<LibrarySong>& songs) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Artist" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Song" fieldtype="string" WIDTH="100"/><FIELD attrname="FileName" fieldtype="string" WIDTH="300"/>)"
        R"(<FIELD attrname="FullPath" fieldtype="string" WIDTH="1300"/></FIELDS><PARAMS AUTOINCVALUE=")" +
        std::to_string(songs.size() + 1) + R"("/></METADATA><ROWDATA>)";
    int id = 1;
    for (const auto& song : songs)
        xml += "<ROW Row_ID=\"" + std::to_string(id++) + "\" Artist=\"" + XmlAttribute(song.artist) + "\" Song=\"" +
               XmlAttribute(song.song) + "\" FileName=\"" + XmlAttribute(song.file.filename().string()) +
               "\" FullPath=\"" + XmlAttribute(song.file.string()) + "\"/>";
    return xml + "</ROWDATA></DATAPACKET>";
}

std::string ServerXml(const std::string& logOutFile) {
    return testsupport::ServerXmlWithRow(R"(<ROW Title="Halvik Test" Port="0" SSLPort="0" LogOutFile=")" +
                                         XmlAttribute(logOutFile) +
                                         R"(" AccessDeniedFile="Denied" MaxLogEntries="0" LogActive="TRUE"/>)");
}

void CapturedLog::RowLogged(const LogRow& row) {
    char thread[32] = {};
    ::pthread_getname_np(::pthread_self(), thread, sizeof thread);
    std::lock_guard lock(mutex_);
    rows_.push_back(row.Message + "|" + row.MType);
    threads_.emplace_back(thread);
}

std::vector<std::string> CapturedLog::ThreadsThatLogged(const std::string& row) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> threads;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i] == row)
            threads.push_back(threads_[i]);
    }
    return threads;
}

std::vector<std::string> CapturedLog::Rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

bool CapturedLog::Has(const std::string& row) const {
    const auto rows = Rows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

std::string ProbeCodecs(const std::filesystem::path& scratch, const std::string& url) {
    // The command is built from fixed words, a port number and a temporary path.
    const auto out = scratch / "probe.txt";
    const std::string command = "timeout 30 ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                                url + "' >'" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return "<failed>";
    return testsupport::ReadAll(out);
}

std::vector<std::pair<std::string, std::string>> Links(const std::string& page, const std::string& path) {
    std::vector<std::pair<std::string, std::string>> links;
    const std::string head = "hvPost(&#39;" + path + "&#39;,&#39;";
    for (auto at = page.find(head); at != std::string::npos; at = page.find(head, at + 1)) {
        const auto argStart = at + head.size();
        const auto argEnd = page.find("&#39;", argStart);
        const auto textStart = page.find('>', argEnd) + 1;
        const auto textEnd = page.find("</a>", textStart);
        links.emplace_back(page.substr(argStart, argEnd - argStart), page.substr(textStart, textEnd - textStart));
    }
    return links;
}

std::optional<std::string> LinkArgument(const std::string& page, const std::string& path, const std::string& text) {
    for (const auto& [argument, shown] : Links(page, path)) {
        if (shown == platform::web::EscapeHtml(text))
            return argument;
    }
    return std::nullopt;
}

std::vector<std::string> LinkTexts(const std::string& page, const std::string& path) {
    std::vector<std::string> texts;
    for (const auto& [argument, text] : Links(page, path)) {
        if (argument.empty() || argument[0] != 't')
            texts.push_back(text);
    }
    return texts;
}

std::string GridHtml(const std::string& page, const std::string& path) {
    const auto start = page.find("id=\"" + path + "\"");
    if (start == std::string::npos)
        return {};
    return page.substr(start, page.find("</table>", start) - start);
}

int Browser::SignIn(const std::string& name, const std::string& password) {
    return Click("RegionLogin.IWRegion1.bbSignIn", "",
                 {{"RegionLogin.IWRegion1.eUsername", name}, {"RegionLogin.IWRegion1.ePassword", password}});
}

namespace {

// (caption, index) of each clickable menu item: <a ... hvPost(&#39;menu&#39;,&#39;N&#39;) ...>Caption</a>
std::vector<std::pair<std::string, std::string>> MenuLinks(const std::string& page) {
    static const std::regex link(
        R"re(hvPost\(&#39;RegionMain\.framMenu1\.IWRegion1\.fraMainMenu&#39;,&#39;(\d+)&#39;\)[^>]*>([^<]*)</a>)re");
    std::vector<std::pair<std::string, std::string>> links;
    for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
        links.emplace_back((*it)[2], (*it)[1]);
    return links;
}

} // namespace

std::vector<std::string> Browser::MenuCaptions() const {
    std::vector<std::string> captions;
    for (const auto& [caption, index] : MenuLinks(Page()))
        captions.push_back(caption);
    return captions;
}

int Browser::Menu(const std::string& caption) {
    for (const auto& [shown, index] : MenuLinks(Page())) {
        if (shown == caption)
            return Click(kMenuPath, index);
    }
    return -2;
}

void WebSessionTest::SetUp() {
    ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
    std::filesystem::copy(std::filesystem::path(HALVIK_INSTALL_DIR) / "Templates", folder / "Templates",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::filesystem::path(HALVIK_INSTALL_DIR) / "Files", folder / "Files",
                          std::filesystem::copy_options::recursive);
    folder.Write("Server.xml", ServerXml("logout1.htm"));
    InitAppPathsFor(folder.path());
    appLog = std::make_shared<AppLog>(AppPaths().AppLogFile, true, 0);
    appLog->SetSink(log.get());
    InstallAppLog(appLog);
    objects = std::make_unique<ServerObjects>();
    objects->Graphs = graphs;
    objects->Timings = {std::chrono::milliseconds(20), std::chrono::milliseconds(20)};
}

void WebSessionTest::Start(const std::vector<UserRow>& users) {
    folder.Write("Users.xml", UsersXml(users));
    // The user manager makes each user's folder with the account.
    for (const auto& user : users)
        std::filesystem::create_directories(folder / "Users" / user.name);
    controller = std::make_unique<TIWServerController>(connections, *objects, &clock);
    platform::web::WebServerSettings settings;
    settings.folders = {AppPaths().FilesPath, AppPaths().TemplatesPath};
    settings.host = "127.0.0.1";
    settings.listener.ioThreads = ioThreads;
    server = std::make_unique<platform::web::WebServer>(*controller, settings, &clock);
    port = server->StartHttp(0);
}

std::unique_ptr<Browser> WebSessionTest::SignedIn(const std::string& name, const std::string& password) {
    auto browser = NewBrowser();
    EXPECT_EQ(browser->Start(), 200);
    EXPECT_EQ(browser->SignIn(name, password), 200);
    EXPECT_FALSE(browser->Shows("Invalid Username or Password")) << name;
    return browser;
}

std::vector<ClientObject*> WebSessionTest::Entries() {
    std::vector<ClientObject*> entries;
    auto locked = objects->Clients.Lock();
    for (auto& entry : locked.Entries())
        entries.push_back(entry.get());
    return entries;
}

TDataModule1& WebSessionTest::InProcessSession(const std::string& user) {
    // One request first: the listener can miss a stop that comes before it serves.
    Browser(port).GetFile("/files/help.htm");
    session = std::make_unique<platform::web::Session>("test", platform::web::SessionOrigin{"127.0.0.1", false, platform::web::BrowserKind::Unsupported, "127.0.0.1"},
                                                       clock.Now(), closer_);
    current_.emplace(session.get());
    session->SetData(std::make_unique<TFFSession>(*controller));
    TDataModule1& data = SessionData();
    data.AppFolder = AppPaths().AppPath;
    data.UserName = user;
    data.Settings = std::make_unique<TUserSettings>(user);
    return data;
}

void WebSessionTest::TearDown() {
    if (session)
        session->DestroyContents();
    current_.reset();
    session.reset();
    if (server)
        server->Stop();
    // Personal streams end before the things they use.
    objects.reset();
    InstallAppLog(nullptr);
    appLog->SetSink(nullptr);
    ClearAppPaths();
}

} // namespace sessiontest
