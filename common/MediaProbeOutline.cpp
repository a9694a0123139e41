#include "MediaProbeOutline.h"

#include <cmath>

std::optional<MediaOutline> ReadContainerOutline(MediaProbeHeaderFile& file) {
    // Each reader checks its own signature first and gives up at once on another.
    using Reader = std::optional<MediaOutline> (*)(MediaProbeHeaderFile&);
    static constexpr Reader kReaders[] = {ReadMatroskaOutline, ReadMp4Outline, ReadAviOutline,
                                          ReadAsfOutline,      ReadMpegPsOutline, ReadMpegTsOutline};
    for (const Reader reader : kReaders) {
        auto outline = reader(file);
        if (!outline)
            continue;
        // A length the discoverer would not give (none, or absurd) is not an answer.
        if (!std::isfinite(outline->lengthSeconds) || outline->lengthSeconds < 0 ||
            outline->lengthSeconds > 1e7 || !(outline->hasVideo || outline->hasAudio))
            return std::nullopt;
        return outline;
    }
    return std::nullopt;
}
