#pragma once
// Help as HTML pages in a folder of the program folder: one page per topic, named after the
// topic ("organizeyourfiles" is organizeyourfiles.htm), and the contents page index.htm.
// Pages are opened in the default browser.

#include "desktop/ShellOpen.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::desktop {

class HelpPages {
public:
    explicit HelpPages(std::filesystem::path folder, UrlOpener opener = OpenWithDesktop)
        : folder_(std::move(folder)), opener_(std::move(opener)) {}

    // The page of `topic` (names matched without regard to case); nothing when there is none.
    std::optional<std::filesystem::path> TopicPage(std::string_view topic) const;

    // Opens the page of `topic`; a topic without a page opens the contents page instead.
    // False when not even the contents page exists or no browser took it.
    bool ShowTopic(std::string_view topic) const;

    bool ShowContents() const;

private:
    std::filesystem::path folder_;
    UrlOpener opener_;
};

} // namespace platform::desktop
