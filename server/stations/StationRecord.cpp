/*
 * Builds a station record from the dataset row the table stands on, reading each field by name.
 * Texts with a fixed width are cut to that many UTF-8 characters. A disc row leaves DeviceIndex at
 * 0 and ServerType empty.
 */
#include "StationRecord.h"

#include "text/Encoding.h"

namespace {

// Widths count characters, not bytes.
constexpr std::size_t kNameWidth = 50;
constexpr std::size_t kServerTypeWidth = 10;
constexpr std::size_t kDriveWidth = 2;
constexpr std::size_t kTVInputWidth = 20;

} // namespace

std::string CutToWidth(std::string_view text, std::size_t characters) {
    return std::string(platform::text::Utf8Prefix(text, characters));
}

TStationRecord ReadStationRow(platform::data::Dataset& table, TStationRowKind kind) {
    const auto text = [&](std::string_view field) { return table.FieldByName(field).AsString(); };
    const auto integer = [&](std::string_view field) {
        return table.FieldByName(field).AsInteger();
    };
    const auto boolean = [&](std::string_view field) {
        return table.FieldByName(field).AsBoolean();
    };
    TStationRecord record;
    record.StationID = integer("StationID");
    // Only device rows read these two fields.
    if (kind == TStationRowKind::Device)
        record.DeviceIndex = integer("DeviceIndex");
    record.StationName = CutToWidth(text("StationName"), kNameWidth);
    if (kind == TStationRowKind::Device)
        record.ServerType = CutToWidth(text("ServerType"), kServerTypeWidth);
    record.MaxUsers = integer("MaxUsers");
    record.Port = integer("Port");
    record.Active = boolean("Active");
    record.Playlist = text("PlayList");
    record.Drive = CutToWidth(text("Drive"), kDriveWidth);
    record.AudioIn = text("AudioIN");
    record.VideoIn = text("VideoIN");
    // An empty video input falls back to the row's DeviceName. For example, VideoIN "" with
    // DeviceName "Cam" gives VideoIn "Cam".
    if (record.VideoIn.empty())
        record.VideoIn = text("DeviceName");
    record.ProfileID = text("ProfileID");
    record.CustomProfile = text("CustomProfile");
    record.TVStation = integer("TVStation");
    record.TVInput = CutToWidth(text("TVInput"), kTVInputWidth);
    record.MuteLineIn = boolean("MuteLineIn");
    return record;
}
