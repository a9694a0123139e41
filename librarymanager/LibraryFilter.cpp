#include "LibraryFilter.h"

#include "FileTypes.h"

using platform::data::Case;
using platform::data::Filter;

std::optional<Filter> LibraryFilter(int fileKind, const std::string& text) {
    if (text.empty())
        return std::nullopt;
    if (fileKind == AudioKind)
        return Filter::AnyOf({Filter::Contains("Artist", text, Case::Ignore),
                              Filter::Contains("FileName", text, Case::Ignore),
                              Filter::Contains("Album", text, Case::Ignore),
                              Filter::Contains("Song", text, Case::Ignore)});
    if (fileKind == VideoKind || fileKind == ImageKind)
        return Filter::Contains("FileName", text, Case::Ignore);
    return std::nullopt;
}

void ApplyLibraryFilter(platform::data::Dataset& data, int fileKind, const std::string& text) {
    if (!data.Active())
        return;
    auto filter = LibraryFilter(fileKind, text);
    if (!filter) {
        data.SetFiltered(false);
        return;
    }
    data.SetFilter(std::move(*filter));
    data.SetFiltered(true);
}
