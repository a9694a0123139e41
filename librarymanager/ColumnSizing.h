#pragma once
// Column widths of the catalogue grid: the flexible columns (those with a minimum width, in
// practice the full path) share the grid's spare width, never getting narrower than their
// minimum.

#include <vector>

struct GridColumn {
    int Width = 0;
    int MinWidth = 0; // 0: the column keeps its width
};

struct GridFrame {
    int ClientWidth = 0;
    bool ColumnLines = true;  // one pixel per column
    bool RowIndicator = true; // the indicator column takes 11 pixels
};

void AutoSizeColumnWidths(std::vector<GridColumn>& columns, const GridFrame& frame);

// The width in characters a column of this field width shows (at most 30).
int DisplayWidthChars(int fieldWidthChars);
