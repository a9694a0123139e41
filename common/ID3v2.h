#pragma once
// Reader of the ID3v2.3 tag at the start of an audio file: the texts that fill the audio
// catalogue. It never writes to a file and never reports an error beyond its Boolean result.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The frames the reader keeps, in the order of TagInfo::Frames.
inline constexpr std::array<std::string_view, 12> ID3FrameIDs = {
    "TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM", "TENC", "TCOP", "TLAN", "WXXX"};

// The tag header and the raw frame data of one read.
struct TagInfo {
    std::string ID;             // header bytes 0 to 2
    std::uint8_t Version = 0;   // major version, byte 3
    std::uint8_t Revision = 0;  // byte 4
    std::uint8_t Flags = 0;     // byte 5
    std::array<std::uint8_t, 4> Size{}; // bytes 6 to 9, seven bits of size each
    std::int64_t FileSize = 0;
    std::array<std::string, ID3FrameIDs.size()> Frames; // raw bytes, at most 250 per frame
};

class TID3v2 {
public:
    TID3v2() { ResetData(); }

    void ResetData();

    // True whenever the first 10 bytes could be read (tag or not); false when the file cannot
    // be opened or is shorter. Exists tells whether a tag was found.
    bool ReadFromFile(const std::filesystem::path& fileName);

    bool Exists = false;
    std::uint8_t VersionID = 0;
    std::int32_t Size = 0;
    std::string Title;
    std::string Artist;
    std::string Album;
    std::uint8_t Track = 0;
    std::string Year;
    std::string Genre;
    std::string Comment;
    std::string Composer;
    std::string Encoder;
    std::string Copyright;
    std::string Language;
    std::string Link;
};

// Reads the first 10 bytes of the file and its length into `tag`; false on any I/O error.
bool ReadHeader(const std::filesystem::path& fileName, TagInfo& tag);

std::uint8_t GetTagVersion(const TagInfo& tag) noexcept;

// Size field plus the 10-byte header, or 0 when that exceeds the file. The size bytes are
// used as they are, top bit included, as the tags in the field were written against.
std::int64_t GetTagSize(const TagInfo& tag) noexcept;

// The number before the first "/" of a TRCK text, 0 when it is not a number.
int ExtractTrack(std::string_view text);

// A TCON text without the "(n)" references before its last ")".
std::string ExtractGenre(std::string_view text);

// The text of a raw COMM frame: after encoding byte, language and the short description.
std::string ExtractComment(std::string_view frame);

// The address of a raw WXXX frame: after encoding byte and description.
std::string ExtractLink(std::string_view frame);

// The text of a raw T... frame as UTF-8: encoding byte 0 is Latin-1, 1 is UTF-16 with a
// byte-order mark; the text ends at its first NUL and is trimmed of codes 32 and below.
std::string DecodeTextFrame(std::string_view frame);
