#include "ServerSettings.h"

#include "AppPaths.h"
#include "PublicIP.h"
#include "data/Dataset.h"
#include "files/PathNames.h"

TServerSettings::TServerSettings(bool AutoIP) : FAutoIP(AutoIP) {
    try {
        Load();
    } catch (...) {
        // A damaged file or a missing column ends the load; what was read so far stays.
    }
}

void TServerSettings::SetNoRowDefaults() {
    Title = "Halvik";
    ServerURL.clear();
    Port = 80;
    SSLPort = 443;
    SessionTimeout = 20;
    SessionTimeOutFile.clear();
    LogOutFile.clear();
    AccessDeniedFile = "Error: IP address not configured for access.";
    LogActive = true;
    MaxLogEntries = 1000;
}

void TServerSettings::Load() {
    const auto path = platform::files::ResolveNoCase(AppPaths().AppPath + "Server.xml");
    if (!std::filesystem::exists(path))
        return;
    platform::data::Dataset table;
    table.LoadFromFile(path);
    if (table.Eof()) {
        SetNoRowDefaults();
        return;
    }
    Title = table.FieldByName("Title").AsString();
    if (FAutoIP) {
        // A lookup that cannot record its result must not cost the ports and the log switches.
        try {
            ServerURL = LookupPublicIP();
        } catch (...) {
        }
    } else {
        ServerURL = table.FieldByName("ServerURL").AsString();
    }
    Port = table.FieldByName("Port").AsInteger();
    SSLPort = table.FieldByName("SSLPort").AsInteger();
    SessionTimeout = table.FieldByName("SessionTimeout").AsInteger();
    SessionTimeOutFile = table.FieldByName("SessionTimeOutFile").AsString();
    LogOutFile = table.FieldByName("LogOutFile").AsString();
    AccessDeniedFile = table.FieldByName("AccessDeniedFile").AsString();
    LogActive = table.FieldByName("LogActive").AsBoolean();
    MaxLogEntries = table.FieldByName("MaxLogEntries").AsInteger();
}
