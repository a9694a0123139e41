#pragma once
// The server's configuration from Server.xml in the program folder. Every reader creates its
// own object and reads the file afresh; only the first row counts.

#include <cstdint>
#include <string>

class TServerSettings {
public:
    // With `AutoIP` the public address comes from the public-IP lookup instead of the column
    // ServerURL. Never throws: what cannot be read keeps its empty or zero value.
    explicit TServerSettings(bool AutoIP);

    std::string Title;
    std::string ServerURL;
    std::int32_t Port = 0;
    std::int32_t SSLPort = 0;
    std::int32_t SessionTimeout = 0;
    std::string LogOutFile;
    std::string AccessDeniedFile; // the text a refused session is ended with
    std::string SessionTimeOutFile;
    bool LogActive = false;
    bool FAutoIP = false;
    std::int32_t MaxLogEntries = 0; // 0 or less keeps every log row

private:
    void Load();
    void SetNoRowDefaults();
};
