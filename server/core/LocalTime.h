#pragma once
// The wall-clock time of this machine, as the data files store dates (local, no time zone).

#include "data/DatasetTypes.h"

platform::data::DateTimeValue LocalNow();
