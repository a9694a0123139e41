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

// What the font and style of the grid give a column's width.
struct TCellMetrics {
    int AverageCharPixels = 0;
    int DigitPixels = 0;
    int CellMargins = 0; // the cell's padding and grid line, both sides together
};

// The pixel width of a column that shows DisplayWidthChars(fieldWidthChars) characters, and
// never less than its title needs (`titlePixels`, the header's own margins included). A column
// that shows its values whole (a year, a length) has room for its widest value, digits being
// wider than the average character; a longer field shows a part in any case.
int ColumnPixelWidth(int fieldWidthChars, const TCellMetrics& metrics, int titlePixels);
