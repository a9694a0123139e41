#include "text/Collation.h"

#include "text/IcuStatus.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ustring.h>

namespace platform::text {
namespace {

// The root collator, set up once and only read afterwards (ICU's const methods may run on
// many threads at once).
std::unique_ptr<icu::Collator> MakeRootCollator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    ThrowIfFailed(status, "root collator");
    collator->setStrength(icu::Collator::SECONDARY);
    // Case as a level of its own after the accents: a tie-break, never above a letter.
    collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
    // Equal keys for canonically equal spellings whatever their form.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    ThrowIfFailed(status, "root collator attributes");
    return collator;
}

const icu::Collator& RootCollator() {
    static const std::unique_ptr<icu::Collator> collator = MakeRootCollator();
    return *collator;
}

// `s` as UTF-16 (ill-formed bytes as U+FFFD) in `buffer` of `capacity` units, or, when it does
// not fit, in `spill`; where it stands, and its length.
std::u16string_view ToUtf16(std::string_view s, char16_t* buffer, std::size_t capacity, std::u16string& spill) {
    if (s.size() >= capacity) { // UTF-16 never takes more units than UTF-8 takes bytes
        spill.resize(s.size() + 1);
        buffer = spill.data();
        capacity = spill.size();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8WithSub(buffer, std::int32_t(capacity), &length, s.data(), std::int32_t(s.size()), 0xFFFD, nullptr,
                         &status);
    ThrowIfFailed(status, "UTF-16 conversion");
    return {buffer, std::size_t(length)};
}

} // namespace

int CompareForSort(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = RootCollator().compareUTF8(
        icu::StringPiece(a.data(), std::int32_t(a.size())), icu::StringPiece(b.data(), std::int32_t(b.size())), status);
    ThrowIfFailed(status, "collation");
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

void AppendSortKey(std::string& out, std::string_view s) {
    char16_t buffer[256];
    std::u16string spill;
    const std::u16string_view utf16 = ToUtf16(s, buffer, std::size(buffer), spill);
    const icu::Collator& collator = RootCollator();
    const std::size_t at = out.size();
    // A key takes about three bytes a character at this strength; ICU says when it needs more.
    std::size_t room = utf16.size() * 3 + 16;
    for (;;) {
        out.resize(at + room);
        const std::int32_t needed =
            collator.getSortKey(utf16.data(), std::int32_t(utf16.size()),
                                reinterpret_cast<std::uint8_t*>(out.data() + at), std::int32_t(room));
        if (needed <= 0)
            throw std::runtime_error("collation key: none made");
        if (std::size_t(needed) <= room) {
            out.resize(at + std::size_t(needed) - 1); // without the closing zero
            return;
        }
        room = std::size_t(needed);
    }
}

} // namespace platform::text
