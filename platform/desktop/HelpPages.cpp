#include "desktop/HelpPages.h"

#include "files/PathNames.h"

#include <string>

namespace platform::desktop {

std::optional<std::filesystem::path> HelpPages::TopicPage(std::string_view topic) const {
    // A topic is a bare name: anything that could leave the help folder is not one.
    if (topic.empty() || topic.find_first_of("/\\") != std::string_view::npos || topic == "." ||
        topic == "..")
        return std::nullopt;
    const auto page = platform::files::ResolveNoCase(folder_ / (std::string(topic) + ".htm"));
    if (!std::filesystem::is_regular_file(page))
        return std::nullopt;
    return page;
}

bool HelpPages::ShowTopic(std::string_view topic) const {
    if (const auto page = TopicPage(topic))
        return ShellOpen(*page, opener_);
    return ShowContents();
}

bool HelpPages::ShowContents() const {
    if (const auto page = TopicPage("index"))
        return ShellOpen(*page, opener_);
    return false;
}

} // namespace platform::desktop
