#pragma once
// Readable, stable names for the rows of parameterised test tables, so that CTest lists
// "Table/Decode.Reads/PngNamedJpg" instead of the row's bytes, which hold pointers and change
// from run to run.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testsupport {

// `text` as a test name: its letters and digits, each word started with a capital
// ("fewer rows than cells" -> "FewerRowsThanCells"); "Row<index>" when nothing is left.
std::string CaseName(std::string_view text, std::size_t index);

// A name generator for INSTANTIATE_TEST_SUITE_P whose rows name themselves in the member `field`.
template <auto field>
struct NamedBy {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return CaseName(info.param.*field, info.index);
    }
};

// The same for rows whose texts may repeat: the row's place in the table, then its text
// ("Row3_SVideo").
template <auto field>
struct NumberedBy {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        const std::string row = "Row" + std::to_string(info.index);
        const std::string text = CaseName(info.param.*field, info.index);
        return text == row ? row : row + "_" + text;
    }
};

// A name generator for tables whose rows carry no name: the row's place in the table.
struct NamedByIndex {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return "Row" + std::to_string(info.index);
    }
};

} // namespace testsupport
