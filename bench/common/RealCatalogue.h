#pragma once
// An audio catalogue shaped like a user's: the columns and widths of the shipped Audio.xml,
// rows of real-looking titles in mixed scripts (Latin with accents, Cyrillic, Greek, CJK, some
// Arabic and Hebrew), with the quotes, ampersands and brackets tags bring, saved by the
// programs' own writer. The same seed gives the same bytes.

#include <cstdint>
#include <string>

namespace bench {

// The saved file's bytes, as Shelvor writes them after a scan of `rows` files.
std::string RealShapedAudioCatalogue(int rows, std::uint32_t seed = 20261214);

} // namespace bench
