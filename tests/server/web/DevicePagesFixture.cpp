#include "DevicePagesFixture.h"

#include "StationStart.h"

#include <fstream>
#include <regex>

namespace devicetest {

void WriteDeviceXml(const std::filesystem::path& file, const std::vector<StationRow>& rows) {
    // Station ids count from kFirstStationId, as a file with older rows would have them.
    std::string templateBytes = testsupport::ReadAll(HALVIK_DEVICE_TEMPLATE);
    const std::string next = "AUTOINCVALUE=\"49\"";
    templateBytes.replace(templateBytes.find(next), next.size(),
                          "AUTOINCVALUE=\"" + std::to_string(kFirstStationId) + "\"");
    platform::data::Dataset table;
    table.LoadFromBytes(templateBytes);
    for (const auto& row : rows) {
        table.Append();
        table.FieldByName("StationName").SetString(row.name);
        table.FieldByName("ServerType").SetString(row.type);
        if (row.port)
            table.FieldByName("Port").SetInteger(*row.port);
        table.FieldByName("MaxUsers").SetInteger(row.maxUsers);
        table.FieldByName("Active").SetBoolean(row.active);
        table.FieldByName("Drive").SetString(row.drive);
        table.FieldByName("TVInput").SetString(row.tvInput);
        table.FieldByName("ProfileID").SetString(row.profile);
        table.FieldByName("CustomProfile").SetString(row.customProfile);
        table.FieldByName("AudioIn").SetString(row.audioIn);
        table.FieldByName("VideoIn").SetString(row.videoIn);
        table.FieldByName("TVStation").SetInteger(3);
        table.Post();
    }
    table.SaveToFile(file);
}

std::string StoredTVInput(const std::filesystem::path& file, int id) {
    platform::data::Dataset table;
    table.LoadFromFile(file);
    if (!table.Locate("StationID", std::to_string(id)))
        return "<no row>";
    return table.FieldByName("TVInput").AsString();
}

std::string ControlPath(const std::string& page, const std::string& prefix) {
    const auto at = page.find("name=\"" + prefix);
    if (at == std::string::npos)
        return {};
    const auto start = at + 6;
    return page.substr(start, page.find('"', start) - start);
}

std::string SelectedOption(const std::string& page, const std::string& path) {
    const auto at = page.find("<select name=\"" + path + "\"");
    if (at == std::string::npos)
        return {};
    const auto end = page.find("</select>", at);
    static const std::regex selected(R"re(<option value="(-?\d+)" selected>)re");
    std::smatch match;
    const std::string list = page.substr(at, end - at);
    return std::regex_search(list, match, selected) ? match[1].str() : std::string();
}

std::string PictureOf(const std::string& page, const std::string& path) {
    const auto at = page.find("hvPost(&#39;" + path + "&#39;");
    if (at == std::string::npos)
        return {};
    const auto src = page.find("src=\"/files/", at);
    const auto start = src + 12;
    return page.substr(start, page.find('"', start) - start);
}

void DevicePageTest::StartWith(const std::vector<StationRow>& rows,
                               const std::vector<sessiontest::UserRow>& users) {
    WriteDeviceXml(folder / "Device.xml", rows);
    Start(users);
}

std::shared_ptr<TStationThread> DevicePageTest::Thread(int stationId) {
    return FindStationThread(objects->StationThreads,
                             [stationId](const TStationRecord& record) { return record.StationID == stationId; });
}

} // namespace devicetest
