// Reads arbitrary bytes as a custom ".prx" profile (8-bit or UTF-16 XML): every input gives a
// profile or the loader's own refusal, nothing else.
#include "media/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)platform::media::ParseProfile(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const platform::media::ProfileRejected&) {
    }
    return 0;
}
