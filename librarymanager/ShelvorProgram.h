#pragma once
// The library manager's main window as the program builds it: with the GStreamer player, or
// nothing (after an error box) when the player cannot be set up.

#include "ShelvorMain.h"

#include <memory>

std::unique_ptr<TfrmShelvorMain> CreateShelvorWindow(platform::desktop::Prompts& prompts,
                                                     const ProgramPaths& paths);
