/*
 * Builds the main window with a playbin player inside RunGuarded; if building throws, the pointer
 * returned stays null.
 */
#include "ShelvorProgram.h"

#include "desktop/EventGuard.h"
#include "media/PlayerPlaybin.h"

std::unique_ptr<TfrmShelvorMain> CreateShelvorWindow(platform::desktop::Prompts& prompts,
                                                     const ProgramPaths& paths) {
    std::unique_ptr<TfrmShelvorMain> window;
    platform::desktop::RunGuarded(prompts, [&] {
        window = std::make_unique<TfrmShelvorMain>(
            prompts, paths, std::make_unique<platform::media::PlaybinPlayer>());
    });
    return window;
}
