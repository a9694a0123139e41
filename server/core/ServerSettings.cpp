#include "ServerSettings.h"

#include "AppPaths.h"
#include "PublicIP.h"
#include "data/DataValue.h"
#include "data/Datapacket.h"
#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "text/Encoding.h"

#include <limits>
#include <optional>

namespace {

// The values of the file a first start writes (the server's Server.xml template): what a value
// that cannot be used gives way to.
constexpr const char* kTemplateTitle = "Halvik";
constexpr std::int32_t kTemplatePort = 8888;
constexpr std::int32_t kTemplateSslPort = 443;
constexpr std::int32_t kTemplateSessionTimeout = 0;
constexpr const char* kTemplateLogOutFile = "logout1.htm";
constexpr const char* kTemplateAccessDenied = "Error: IP address not configured for access";
constexpr std::int32_t kTemplateMaxLogEntries = 1000;
constexpr bool kTemplateLogActive = true;
constexpr std::int32_t kHighestPort = 65535;

// The first row's values, each judged on its own; what cannot be used is noted.
class RowReader {
public:
    RowReader(const platform::data::FirstRowText& row, std::vector<SettingProblem>& problems)
        : row_(row), problems_(problems) {}

    std::string Text(const char* column, const char* fallback) {
        const auto value = Value(column, fallback);
        return value ? *value : fallback;
    }

    // Null or empty reads 0, as it always did.
    std::int32_t Integer(const char* column, std::int32_t fallback) {
        const auto value = Value(column, std::to_string(fallback));
        if (!value || value->empty())
            return value ? 0 : fallback;
        if (const auto number = platform::data::ParseInteger(*value))
            return *number;
        Note(column, *value, "is not a whole number", std::to_string(fallback));
        return fallback;
    }

    // A port from `lowest` to 65535; `lowest` 1 also refuses an empty value.
    std::int32_t Port(const char* column, std::int32_t lowest, std::int32_t fallback) {
        const auto written = Written(column);
        const auto port = Integer(column, fallback);
        if (port >= lowest && port <= kHighestPort)
            return port;
        Note(column, written.value_or(""),
             written && !written->empty()
                 ? "is no port (ports are 1 to " + std::to_string(kHighestPort) + ")"
                 : "is empty",
             std::to_string(fallback));
        return fallback;
    }

    bool Boolean(const char* column, bool fallback) {
        const auto value = Value(column, fallback ? "TRUE" : "FALSE");
        if (!value || value->empty())
            return value ? false : fallback;
        if (const auto flag = platform::data::ParseBoolean(*value))
            return *flag;
        Note(column, *value, "is neither TRUE nor FALSE", fallback ? "TRUE" : "FALSE");
        return fallback;
    }

private:
    // The value as written: empty for a null, nothing when the column is not declared.
    std::optional<std::string> Written(const char* column) const {
        const auto index = row_.schema->Find(column);
        if (!index)
            return std::nullopt;
        return row_.values[*index].value_or("");
    }

    // Nothing (and a noted problem) when the file declares no such column.
    std::optional<std::string> Value(const char* column, const std::string& fallback) {
        const auto index = row_.schema->Find(column);
        if (!index) {
            problems_.push_back({column, {}, "is not a column of the file", fallback});
            return std::nullopt;
        }
        return row_.values[*index].value_or("");
    }

    // A value is shown up to a line's worth: a file written over may hold anything there.
    void Note(const char* column, const std::string& value, std::string fault, std::string used) {
        constexpr std::size_t kShownValue = 40;
        std::string shown(platform::text::Utf8Prefix(value, kShownValue));
        if (shown.size() < value.size())
            shown += "...";
        problems_.push_back({column, std::move(shown), std::move(fault), std::move(used)});
    }

    const platform::data::FirstRowText& row_;
    std::vector<SettingProblem>& problems_;
};

} // namespace

std::string SettingProblem::Text() const {
    return setting + (value.empty() ? "" : " \"" + value + "\"") + " " + fault + "; " +
           (used.empty() ? "an empty text" : used) + " is used instead";
}

TServerSettings::TServerSettings(bool AutoIP) : FAutoIP(AutoIP) {
    try {
        Load();
    } catch (const std::exception& error) {
        LoadError = error.what();
    } catch (...) {
        LoadError = "unknown error";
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
    FileName = path.string();
    const auto row = platform::data::ReadFirstRowText(platform::files::ReadFileBytes(path));
    if (!row.hasRow) {
        SetNoRowDefaults();
        return;
    }
    RowReader read(row, Problems);
    Title = read.Text("Title", kTemplateTitle);
    if (FAutoIP) {
        // A lookup that cannot record its result must not cost the ports and the log switches.
        try {
            ServerURL = LookupPublicIP();
        } catch (...) {
        }
    } else {
        ServerURL = read.Text("ServerURL", "");
    }
    Port = read.Port("Port", 1, kTemplatePort);
    // 0 or below turns HTTPS off.
    SSLPort = read.Port("SSLPort", std::numeric_limits<std::int32_t>::min(), kTemplateSslPort);
    SessionTimeout = read.Integer("SessionTimeout", kTemplateSessionTimeout);
    SessionTimeOutFile = read.Text("SessionTimeOutFile", "");
    LogOutFile = read.Text("LogOutFile", kTemplateLogOutFile);
    AccessDeniedFile = read.Text("AccessDeniedFile", kTemplateAccessDenied);
    LogActive = read.Boolean("LogActive", kTemplateLogActive);
    MaxLogEntries = read.Integer("MaxLogEntries", kTemplateMaxLogEntries);
}
