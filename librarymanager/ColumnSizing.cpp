#include "ColumnSizing.h"

#include <algorithm>

void AutoSizeColumnWidths(std::vector<GridColumn>& columns, const GridFrame& frame) {
    int used = 0;
    int flexible = 0;
    for (const auto& column : columns) {
        used += column.Width;
        if (column.MinWidth != 0)
            ++flexible;
    }
    if (frame.ColumnLines)
        used += static_cast<int>(columns.size());
    if (frame.RowIndicator)
        used += 11;
    int spare = frame.ClientWidth - used;
    if (flexible > 0)
        spare /= flexible; // truncates toward zero, as the old integer division did
    for (auto& column : columns) {
        if (column.MinWidth == 0)
            continue;
        column.Width = std::max(column.Width + spare, column.MinWidth);
    }
}

int DisplayWidthChars(int fieldWidthChars) { return std::min(fieldWidthChars, 30); }

int ColumnPixelWidth(int fieldWidthChars, const TCellMetrics& metrics, int titlePixels) {
    const int shown = DisplayWidthChars(fieldWidthChars);
    const int perChar = shown == fieldWidthChars ? std::max(metrics.AverageCharPixels, metrics.DigitPixels)
                                                 : metrics.AverageCharPixels;
    return std::max(shown * perChar + metrics.CellMargins, titlePixels);
}
