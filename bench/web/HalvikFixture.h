#pragma once
// A program folder the server runs from in the web benches and tools: catalogues of users' size,
// accounts, and the server itself (its own controller and web server on a free port).

#include "AppPaths.h"
#include "ServerController.h"

#include "web/WebServer.h"

#include <filesystem>
#include <string>

namespace bench {

// Audio, video and image catalogues of `rows` rows each in `folder`.
void WriteCatalogues(const std::filesystem::path& folder, int rows);

// Users.xml with `users` accounts "user0".. (password "pw") holding `rights` (attributes such
// as AudioAccess="TRUE"), then `extraRows`; and a Server.xml with the log off.
void WriteAccounts(const std::filesystem::path& folder, int users, const std::string& rights,
                   const std::string& extraRows = "");

// The form token of a page.
std::string TokenOf(const std::string& page);

// The server on 127.0.0.1, from the program folder AppPaths() names.
struct HalvikServer {
    HalvikServer();
    ~HalvikServer();
    ServerObjects objects;
    ConnectionCounter connections;
    TIWServerController controller;
    platform::web::WebServer web;
    int port;
};

} // namespace bench
