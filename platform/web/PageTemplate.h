#pragma once
// HTML page templates from the Templates folder. A template places components with one
// placeholder each, written {{Name}} (a component name, or a path "Frame.Name" for a component
// of a frame); the framework adds its form, hidden fields and script around the result.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {

// The template `name` under `folder`, names matched without regard to case; nullopt when
// there is no such file (or `name` would leave the folder).
std::optional<std::string> LoadPageTemplate(const std::filesystem::path& folder,
                                            const std::string& name);

// The names of the placeholders in `text`, in order of appearance.
std::vector<std::string> PlaceholderNames(const std::string& text);

// `text` with every placeholder replaced by `render(name)`.
std::string FillPlaceholders(const std::string& text,
                             const std::function<std::string(const std::string& name)>& render);
// The same appended to `out`, where `renderInto(name)` appends each placeholder's part itself.
void AppendFilledPlaceholders(const std::string& text, std::string& out,
                              const std::function<void(const std::string& name)>& renderInto);

} // namespace platform::web
