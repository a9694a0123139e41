#pragma once
// Many texts folded once and laid end to end, so that a search for a FoldedNeedle in all of
// them (a column of a large catalogue) is one scan of contiguous memory instead of a visit to
// every text. Finds in each text exactly what FoldedNeedle::FoundIn finds.
//
//   FoldedTexts titles;
//   for (const auto& title : catalogue) titles.Add(title);
//   std::vector<char> holds(titles.Count());
//   titles.MarkHolding(FoldedNeedle(typed), holds);   // holds[i] = 1 where text i holds it

#include "text/FoldedNeedle.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

class FoldedTexts {
public:
    void Reserve(std::size_t texts, std::size_t bytes);
    void Add(std::string_view text);
    // Adds the texts of `later`, in order, after these.
    void Append(const FoldedTexts& later);
    std::size_t Count() const noexcept { return starts_.size() - 1; }

    // Sets marks[i] to 1 for every text i that holds `needle`; other marks stay as they are.
    // `marks` has Count() entries.
    void MarkHolding(const FoldedNeedle& needle, std::vector<char>& marks) const;

private:
    std::string folded_;                  // every text folded, one after the other
    std::vector<std::size_t> starts_{0};  // where each text begins; the last entry ends the last
};

} // namespace platform::text
