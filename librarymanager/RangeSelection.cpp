#include "RangeSelection.h"

std::optional<TRowRange> ShiftClickRange(int anchor, int current) {
    if (anchor <= 0 || current == anchor)
        return std::nullopt;
    if (anchor < current)
        return TRowRange{anchor, current - 1, current};
    return TRowRange{current, anchor - 1, anchor};
}
