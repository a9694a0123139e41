#pragma once
// The server's configuration from Server.xml in the program folder. Every reader creates its
// own object and reads the file afresh; only the first row counts.

#include <cstdint>
#include <string>
#include <vector>

// A value of Server.xml's row that cannot be used, and what is used in its place.
struct SettingProblem {
    std::string setting; // the column: "Port"
    std::string value;   // as written
    std::string fault;   // "is not a whole number"
    std::string used;    // "8888"

    // `Port "24O84" is not a whole number; 8888 is used instead`
    std::string Text() const;
};

class TServerSettings {
public:
    // With `AutoIP` the public address comes from the public-IP lookup instead of the column
    // ServerURL. Never throws. A value that cannot be used (a bad number, a port out of range,
    // a missing column) gives way to the value of the file a first start writes, for that
    // setting alone, and is noted in Problems; a file that exists but cannot be read as a
    // datapacket leaves every value empty or zero and says why in LoadError.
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

    std::vector<SettingProblem> Problems;
    std::string LoadError; // empty when the file was read or is missing
    std::string FileName;  // the file read, once it was found

private:
    void Load();
    void SetNoRowDefaults();
};
