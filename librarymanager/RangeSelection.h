#pragma once
// Shift-click in the catalogue grid: the rows between the anchor (the last plain click) and
// the clicked row join the selection.

#include <optional>

struct RowRange {
    int First = 0;  // record numbers to select, First..Last
    int Last = 0;
    int EndOn = 0;  // the record the cursor ends on
};

// The range a shift-click on record `current` adds, for anchor record `anchor` (0: none).
// Below the anchor: anchor .. current-1, ending on current; above it: current .. anchor-1,
// ending on the anchor. Nothing without an anchor or on the anchor itself.
std::optional<RowRange> ShiftClickRange(int anchor, int current);
