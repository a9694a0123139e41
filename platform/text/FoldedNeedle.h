#pragma once
// A text to look for without regard to case (as CaseFold.h compares), folded once so that a
// search over many texts (every row of a catalogue) folds only what it looks in. Finds the
// same as ContainsIgnoreCase.
//
//   const FoldedNeedle needle(typed);
//   for (const auto& title : titles)
//       if (needle.FoundIn(title)) ...

#include <string>
#include <string_view>

namespace platform::text {

class FoldedNeedle {
public:
    explicit FoldedNeedle(std::string_view needle);

    // Does `haystack`, folded, hold the needle folded? An empty needle is in every text.
    bool FoundIn(std::string_view haystack) const;
    // The needle folded.
    const std::string& Folded() const noexcept { return folded_; }

private:
    std::string folded_;
    // Per byte of an ASCII needle: 0x20 where it is a letter, so that `byte | mask` lowers an
    // ASCII letter of the haystack and leaves every other byte that could match as it is.
    std::string letterMask_;
    bool ascii_;
};

} // namespace platform::text
