/*
 * Helpers the server tests share. They build Server.xml and access-list datapackets, write a
 * self-signed certificate, poll a loopback port, run the copied server program inside its own
 * program folder with a fixed environment, read back the rows of Applog.xml and fetch pages with a
 * desktop browser's User-Agent. A test usually makes a ProgramFolder, writes its files, starts a
 * HalvikProcess, waits with WaitForListening, and then checks pages and log rows.
 */
#include "HalvikProcess.h"

#include "support/ServerXml.h"

#include <cstdlib>
#include <cstring>

#include "support/Loopback.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#ifndef HALVIK_EXECUTABLE
#error "HALVIK_EXECUTABLE names the built server program"
#endif

namespace halviktest {

// The ROW attributes are written in one fixed order, and every such row gets LogOutFile
// logout1.htm and MaxLogEntries 1000.
std::string ServerXml(int port, int sslPort, const std::string& accessDenied, bool logActive) {
    return testsupport::ServerXmlWithRow(
        R"(<ROW Title="Halvik" ServerURL="" Port=")" + std::to_string(port) + R"(" SSLPort=")" +
        std::to_string(sslPort) + R"(" LogOutFile="logout1.htm" AccessDeniedFile=")" + accessDenied +
        R"(" MaxLogEntries="1000" LogActive=")" + (logActive ? "TRUE" : "FALSE") + R"("/>)");
}

// Each pair becomes one ROW, IP first and then Access, with the texts placed exactly as given.
std::string AccessListXml(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="IP" fieldtype="string" WIDTH="30"/><FIELD attrname="Access" fieldtype="string" WIDTH="10"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)";
    for (const auto& [ip, access] : rows)
        xml += "<ROW IP=\"" + ip + "\" Access=\"" + access + "\"/>";
    return xml + "</ROWDATA></DATAPACKET>";
}

bool WriteCertificate(const ProgramFolder& folder) {
    const std::string command = "openssl req -x509 -newkey rsa:2048 -days 2 -subj /CN=localhost "
                                "-passout pass:test-secret -keyout '" +
                                (folder / "key.pem").string() + "' -out '" +
                                (folder / "cert.pem").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    folder.Write("main.ini", "[SSL]\r\nCertificatePassword=test-secret\r\n");
    return true;
}

int FreePort() { return testsupport::FreeLoopbackPort(); }

bool WaitForListening(int port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (connected)
            return true;
        // Waits 50 ms between tries, so a server that comes up late is seen at most about that
        // much after it starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// copy_file throws if the executable is already there. The runtime folder gets owner-only access
// (0700), the mode Qt expects of a runtime directory.
ProgramFolder::ProgramFolder() {
    std::filesystem::copy_file(HALVIK_EXECUTABLE, Executable());
    std::filesystem::create_directory(RuntimeFolder());
    std::filesystem::permissions(RuntimeFolder(), std::filesystem::perms::owner_all);
}

namespace {

// No public-IP lookup; `overrides` come last.
testsupport::EnvironmentChanges ServerEnvironment(const ProgramFolder& folder,
                                                  const testsupport::EnvironmentChanges& overrides) {
    auto changes = testsupport::WithoutDisplay(folder.RuntimeFolder(), folder.Path() / ".config");
    changes.push_back({"HALVIK_IPLOOKUP_DEFAULT", ""});
    return testsupport::Overridden(std::move(changes), overrides);
}

} // namespace

// The server runs with the program folder as its working directory, and its output is captured in
// .output.txt there.
HalvikProcess::HalvikProcess(const ProgramFolder& folder,
                             const testsupport::EnvironmentChanges& environment)
    : process_(folder.Executable(), "Halvik", folder.Path(), folder.Path() / ".output.txt",
               ServerEnvironment(folder, environment)) {}

namespace {
// An attribute's text with the references the log's writer makes turned back.
std::string Unescaped(std::string text) {
    // &amp; is turned back last, so "&amp;lt;" becomes "&lt;" and not "<". Each search also
    // resumes after the replaced character, so a result is never scanned again.
    static const std::pair<const char*, const char*> kReferences[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [reference, character] : kReferences)
        for (auto at = text.find(reference); at != std::string::npos;
             at = text.find(reference, at + 1))
            text.replace(at, std::strlen(reference), character);
    return text;
}

std::vector<std::string> RowAttributes(const ProgramFolder& folder, bool withType) {
    const std::string log = folder.Read("Applog.xml");
    // Group 1 is Message and group 2 is MType. A ROW that lacks MType, or lists it before Message,
    // is not matched.
    static const std::regex row(R"re(<ROW [^>]*Message="([^"]*)" MType="([^"]*)")re");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back(Unescaped(withType ? (*it)[1].str() + "|" + (*it)[2].str() : (*it)[1].str()));
    return rows;
}
} // namespace

std::vector<std::string> LogMessages(const ProgramFolder& folder) {
    return RowAttributes(folder, false);
}

std::vector<std::string> LogRows(const ProgramFolder& folder) {
    return RowAttributes(folder, true);
}

HttpAnswer BrowserGet(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    const httplib::Headers headers{
        {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/120.0 Safari/537.36"}};
    const auto result = client.Get(path, headers);
    // A failed connect or the 10-second read timeout gives a default-constructed HttpAnswer.
    if (!result)
        return {};
    return {result->status, result->body};
}

} // namespace halviktest
