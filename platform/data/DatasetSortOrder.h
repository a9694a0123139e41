#pragma once
// The order a sort on one or more columns gives a table's rows.

#include "data/DatapacketRow.h"

#include <cstdint>
#include <vector>

namespace platform::data {

// The places in `rows` of its rows in the order of `keys`; rows that compare equal keep their
// stored order. Values compare as CompareStoredValues compares them (text as people read it).
std::vector<std::uint32_t> SortOrder(const std::vector<SortColumn>& keys, const std::vector<RowPtr>& rows);

} // namespace platform::data
