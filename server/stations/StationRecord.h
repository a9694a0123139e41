#pragma once
// One station's settings, copied from its Device.xml row (or built from a user's account for
// a personal stream). Each build of the station starts from this record.

#include "data/Dataset.h"

#include <cstdint>
#include <string>

class TStationRecord {
public:
    std::string StationName;  // at most 50 characters
    std::string ServerType;   // at most 10 characters
    std::int32_t StationID = 0;
    std::int32_t DeviceIndex = 0;
    std::int32_t MaxUsers = 0;
    std::int32_t Port = 0;
    std::int32_t FClientCount = 0;
    bool Active = false;
    std::string Drive;  // at most 2 characters
    std::string Playlist;
    std::string AudioIn;
    std::string VideoIn;
    std::string ProfileID;
    std::string CustomProfile;
    std::int32_t TVStation = 0;
    std::string TVInput;  // at most 20 characters
    bool MuteLineIn = false;
};

// Which row fields a start routine reads: a disc station takes its server type from the disc
// page and never reads the row's DeviceIndex.
enum class TStationRowKind { Device, Disc };

// The record of the row `table` stands on. Texts are cut to the record's widths; nulls read
// as 0, false and "". Throws std::runtime_error when the row lacks a field (an older file).
TStationRecord ReadStationRow(platform::data::Dataset& table, TStationRowKind kind);

// `text` cut to `characters` UTF-8 characters.
std::string CutToWidth(std::string_view text, std::size_t characters);
