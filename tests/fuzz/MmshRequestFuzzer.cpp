// Players' first bytes on a stream port: any bytes must parse to a result without a crash, and
// a complete request must say how long its head was.
#include "media/MmshRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto result = platform::media::ParseMmshRequest(bytes);
    if (result.state == platform::media::MmshParseState::Complete && result.request.headerBytes > size)
        std::abort();
    return 0;
}
