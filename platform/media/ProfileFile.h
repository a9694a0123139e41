#pragma once
// Custom Windows Media profiles: ".prx" files, XML in UTF-16 (with or without a byte-order
// mark) or in an 8-bit encoding. A profile is taken when each of its streams uses a codec the
// writer can encode (WMA2 audio, WMV2 video); a profile with several rates of one stream is
// encoded at the highest.

#include "WriterProfile.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace platform::media {

// The file could not be opened or read.
class ProfileFileUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's text is not a profile the writer can encode. `Code()` is the result code the
// loader reports for it.
class ProfileRejected : public std::runtime_error {
public:
    ProfileRejected(const std::string& what, long code) : std::runtime_error(what), code_(code) {}
    long Code() const noexcept { return code_; }

private:
    long code_;
};

// The result code of a rejected profile: an invalid argument.
inline constexpr long kProfileRejectedCode = -2147024809;

// Reads the profile in `file`. Throws ProfileFileUnreadable or ProfileRejected.
WriterProfile LoadProfileFile(const std::filesystem::path& file);

// Reads a profile from the bytes of a ".prx" file. Throws ProfileRejected.
WriterProfile ParseProfile(std::string_view bytes);

} // namespace platform::media
