#include "ID3v2.h"

#include "text/Encoding.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace {

using platform::text::AppendUtf8;

constexpr std::size_t kFrameBufferSize = 250;
constexpr std::size_t kHeaderSize = 10;

bool IsTrimmed(char c) noexcept { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view s) noexcept {
    while (!s.empty() && IsTrimmed(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(s.back()))
        s.remove_suffix(1);
    return s;
}

std::uint32_t Swap32(const unsigned char bytes[4]) noexcept {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// UTF-16 up to its first 00 00 unit. A byte-order mark chooses the order; without one the
// text is taken as little-endian, as the common taggers write it. Lone surrogates and a
// trailing odd byte (the frame was cut at the buffer's end) become U+FFFD or are dropped.
std::string DecodeUtf16(std::string_view bytes) {
    bool bigEndian = false;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) {
            bigEndian = true;
            bytes.remove_prefix(2);
        } else if (b0 == 0xFF && b1 == 0xFE) {
            bytes.remove_prefix(2);
        }
    }
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        const char16_t unit = static_cast<char16_t>((hi << 8) | lo);
        if (unit == 0)
            break;
        units += unit;
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string Latin1(std::string_view bytes) {
    return platform::text::Cp1252ToUtf8(bytes.substr(0, bytes.find('\0')));
}

// Single-byte text that may hold bytes above 127, as UTF-8.
std::string SingleByteToUtf8(std::string_view bytes) {
    return platform::text::Cp1252ToUtf8(bytes);
}

void SetTagItem(std::string_view id, std::string data, TagInfo& tag) {
    for (std::size_t i = 0; i < ID3FrameIDs.size(); ++i) {
        if (ID3FrameIDs[i] == id) {
            tag.Frames[i] = std::move(data);
            return;
        }
    }
}

constexpr std::uint8_t kUnsynchronisedFlag = 0x80;
constexpr std::uint8_t kExtendedHeaderFlag = 0x40;

// The tag after its header, as the frame loop reads it. In an unsynchronised tag the writer
// put a zero byte after every 0xFF that a player could take for the sync of an MP3 frame;
// frame sizes count the bytes without them, so they are dropped as they are read.
class TagBody {
public:
    // `end` is the offset in the file where the tag ends.
    TagBody(std::ifstream& file, bool unsynchronised, std::int64_t end)
        : file_(file), unsynchronised_(unsynchronised), end_(end) {
        file_.seekg(static_cast<std::streamoff>(position_));
    }

    // The offset in the file of the next byte to read.
    std::int64_t Position() const noexcept { return position_; }

    // Reads `count` bytes; false when the file ended or failed first. Bytes from past the end
    // of the tag come back as zeros: a frame whose size runs past the tag keeps its own bytes,
    // never the audio after them.
    bool Read(char* out, std::size_t count) {
        if (!unsynchronised_) {
            const std::int64_t start = position_;
            file_.read(out, static_cast<std::streamsize>(count));
            position_ += file_.gcount();
            for (std::int64_t at = std::max(start, end_); at < position_; ++at)
                out[at - start] = '\0';
            return static_cast<std::size_t>(file_.gcount()) == count;
        }
        for (std::size_t i = 0; i < count; ++i) {
            int c = Next();
            if (c == 0 && afterFF_)
                c = Next();
            if (c == std::char_traits<char>::eof())
                return false;
            afterFF_ = c == 0xFF;
            out[i] = position_ > end_ ? '\0' : static_cast<char>(c);
        }
        return true;
    }

    // Passes over `count` bytes; a skip beyond the end shows in the next Read.
    void Skip(std::uint64_t count) {
        if (!unsynchronised_) {
            position_ += static_cast<std::int64_t>(count);
            file_.seekg(static_cast<std::streamoff>(position_));
            return;
        }
        char scratch[4096];
        while (count > 0) {
            const auto part = std::min<std::uint64_t>(count, sizeof scratch);
            if (!Read(scratch, static_cast<std::size_t>(part)))
                return;
            count -= part;
        }
    }

private:
    int Next() {
        const int c = file_.get();
        if (c != std::char_traits<char>::eof())
            ++position_;
        return c;
    }

    std::ifstream& file_;
    bool unsynchronised_;
    std::int64_t end_;
    bool afterFF_ = false;
    std::int64_t position_ = kHeaderSize;
};

void ReadFrames(const std::filesystem::path& fileName, TagInfo& tag) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return;
    const std::int64_t tagSize = GetTagSize(tag);
    TagBody body(file, tag.Flags & kUnsynchronisedFlag, tagSize);
    if (tag.Flags & kExtendedHeaderFlag) {
        // Its size counts the bytes after the size field.
        unsigned char size[4];
        if (!body.Read(reinterpret_cast<char*>(size), sizeof size))
            return;
        body.Skip(Swap32(size));
    }
    while (file && body.Position() < tagSize && body.Position() < tag.FileSize) {
        unsigned char header[kHeaderSize];
        if (!body.Read(reinterpret_cast<char*>(header), kHeaderSize))
            break;
        if (header[0] < 'A' || header[0] > 'Z')
            break; // padding after the last frame
        // A size with the top bit set would move the loop backwards and never end.
        const auto frameSize = static_cast<std::int32_t>(Swap32(header + 4));
        if (frameSize < 0)
            break;
        std::string data(kFrameBufferSize, '\0');
        const auto wanted = std::min<std::size_t>(static_cast<std::size_t>(frameSize), kFrameBufferSize);
        if (!body.Read(data.data(), wanted))
            break;
        SetTagItem(std::string_view(reinterpret_cast<const char*>(header), 4), std::move(data), tag);
        body.Skip(static_cast<std::uint64_t>(frameSize) - wanted);
    }
}

} // namespace

void TID3v2::ResetData() {
    Exists = false;
    VersionID = 0;
    Size = 0;
    Track = 0;
    for (std::string* text : {&Title, &Artist, &Album, &Year, &Genre, &Comment, &Composer,
                              &Encoder, &Copyright, &Language, &Link})
        text->clear();
}

bool TID3v2::ReadFromFile(const std::filesystem::path& fileName) {
    ResetData();
    TagInfo tag;
    if (!ReadHeader(fileName, tag))
        return false;
    if (tag.ID != "ID3")
        return true;
    Exists = true;
    VersionID = GetTagVersion(tag);
    Size = static_cast<std::int32_t>(GetTagSize(tag));
    if (VersionID != 3 || Size <= 0)
        return true;

    ReadFrames(fileName, tag);
    const auto& f = tag.Frames;
    Title = DecodeTextFrame(f[0]);
    Artist = DecodeTextFrame(f[1]);
    Album = DecodeTextFrame(f[2]);
    Track = static_cast<std::uint8_t>(ExtractTrack(DecodeTextFrame(f[3])));
    Year = DecodeTextFrame(f[4]);
    Genre = ExtractGenre(DecodeTextFrame(f[5]));
    Comment = SingleByteToUtf8(ExtractComment(f[6]));
    Composer = DecodeTextFrame(f[7]);
    Encoder = DecodeTextFrame(f[8]);
    Copyright = DecodeTextFrame(f[9]);
    Language = DecodeTextFrame(f[10]);
    Link = SingleByteToUtf8(ExtractLink(f[11]));
    return true;
}

bool ReadHeader(const std::filesystem::path& fileName, TagInfo& tag) {
    std::ifstream file(fileName, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const auto length = file.tellg();
    if (length < 0)
        return false;
    file.seekg(0);
    unsigned char header[kHeaderSize];
    if (!file.read(reinterpret_cast<char*>(header), kHeaderSize))
        return false;
    tag.ID.assign(reinterpret_cast<const char*>(header), 3);
    tag.Version = header[3];
    tag.Revision = header[4];
    tag.Flags = header[5];
    std::copy(header + 6, header + 10, tag.Size.begin());
    tag.FileSize = static_cast<std::int64_t>(length);
    return true;
}

std::uint8_t GetTagVersion(const TagInfo& tag) noexcept { return tag.Version; }

std::int64_t GetTagSize(const TagInfo& tag) noexcept {
    const std::int64_t size = std::int64_t{tag.Size[0]} * (1 << 21) +
                              std::int64_t{tag.Size[1]} * (1 << 14) +
                              std::int64_t{tag.Size[2]} * (1 << 7) + tag.Size[3] + 10;
    return size > tag.FileSize ? 0 : size;
}

int ExtractTrack(std::string_view text) {
    text = Trim(text);
    text = text.substr(0, text.find('/'));
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

std::string ExtractGenre(std::string_view text) {
    text = Trim(text);
    if (const auto close = text.rfind(')'); close != std::string_view::npos)
        text.remove_prefix(close + 1);
    return std::string(text);
}

std::string ExtractComment(std::string_view frame) {
    frame.remove_prefix(std::min<std::size_t>(4, frame.size()));
    if (const auto nul = frame.find('\0'); nul != std::string_view::npos)
        frame.remove_prefix(nul + 1);
    return std::string(Trim(frame));
}

std::string ExtractLink(std::string_view frame) {
    frame.remove_prefix(std::min<std::size_t>(1, frame.size()));
    if (const auto nul = frame.find('\0'); nul != std::string_view::npos)
        frame.remove_prefix(nul + 1);
    return std::string(Trim(frame));
}

std::string DecodeTextFrame(std::string_view frame) {
    if (frame.empty())
        return {};
    const auto encoding = static_cast<unsigned char>(frame.front());
    frame.remove_prefix(1);
    const std::string decoded = encoding == 1 ? DecodeUtf16(frame) : Latin1(frame);
    // Control characters have no place in a title or a name, and XML files cannot hold them:
    // line breaks and tabs part words as a space, the others go.
    std::string text;
    text.reserve(decoded.size());
    for (const char c : decoded) {
        if (c == '\t' || c == '\n' || c == '\r')
            text += ' ';
        else if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7F')
            text += c;
    }
    return std::string(Trim(text));
}
