#include "RangeSelection.h"

std::optional<RowRange> ShiftClickRange(int anchor, int current) {
    if (anchor <= 0 || current == anchor)
        return std::nullopt;
    if (anchor < current)
        return RowRange{anchor, current - 1, current};
    return RowRange{current, anchor - 1, anchor};
}
