#pragma once
// The device pages over HTTP: a Device.xml of station rows written from the program's
// template, users with the device rights, and what a test reads from a rendered page.

#include "WebSessionFixture.h"

#include "data/Dataset.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devicetest {

// The rows of a written Device.xml get the ids kFirstStationId, kFirstStationId + 1, ...
inline constexpr int kFirstStationId = 50002;

struct StationRow {
    std::string name{};
    std::string type{};  // "TV Tuner", "Camera", "CD", "SC", ...
    std::optional<int> port{};
    bool active = true;
    std::string drive{};
    std::string tvInput{};
    std::string profile = "256Video";
    std::string customProfile{};
    std::string audioIn = "Test Audio Source";
    std::string videoIn = "Test Video Source";
    int maxUsers = 5;
};

// Device.xml holding `rows`, with the columns of the program's template.
void WriteDeviceXml(const std::filesystem::path& file, const std::vector<StationRow>& rows);
// The TVInput of station `id` in Device.xml.
std::string StoredTVInput(const std::filesystem::path& file, int id);

// The first name="..." of the page beginning with `prefix`; empty when none.
std::string ControlPath(const std::string& page, const std::string& prefix);
// The value of the option selected in the list named `path`; "" when the page has no such list.
std::string SelectedOption(const std::string& page, const std::string& path);
// The picture file the image at `path` shows ("activate.gif", ...).
std::string PictureOf(const std::string& page, const std::string& path);

class DevicePageTest : public sessiontest::WebSessionTest {
protected:
    // Writes Device.xml and starts the server with one user per right set.
    void StartWith(const std::vector<StationRow>& rows,
                   const std::vector<sessiontest::UserRow>& users);
    std::shared_ptr<TStationThread> Thread(int stationId);
    std::size_t ThreadCount() { return objects->StationThreads.Count(); }
};

} // namespace devicetest
