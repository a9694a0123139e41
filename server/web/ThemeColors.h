#pragma once
// Theme colours ($00BBGGRR numbers) as the pages write them: CSS colours.

#include "ColorTheme.h"

#include <string>

// "#RRGGBB", or "" for clNone (the element keeps its own colour).
std::string CssColor(TColor color);
