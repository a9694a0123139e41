#pragma once
// The search box of the library manager: which rows of a catalogue a search text keeps.
// Matching is "contains, ignoring case" on plain text, so quotes, "%" and "_" in a search are
// ordinary characters.

#include "data/Dataset.h"

#include <optional>
#include <string>

// The filter of a kind for `text`: audio looks in Artist, FileName, Album and Song, video and
// images in FileName. Nothing for an empty text (every row shows).
std::optional<platform::data::Filter> LibraryFilter(int fileKind, const std::string& text);

// Sets the kind's filter on `data` and switches it on, or switches filtering off for an empty
// text. The cursor goes to the first row it leaves visible.
void ApplyLibraryFilter(platform::data::Dataset& data, int fileKind, const std::string& text);
