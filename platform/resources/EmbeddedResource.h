#pragma once
// Resources compiled into the running program (cmake/EmbedResources.cmake), found by type and
// name without regard to case, as the old resource functions found them.

#include <optional>
#include <span>
#include <string_view>

namespace platform::resources {

struct EmbeddedResource {
    std::string_view type;
    std::string_view name;
    std::span<const unsigned char> bytes;
};

// The table of the running program; each executable's generated resource source defines it.
std::span<const EmbeddedResource> ProgramResources() noexcept;

// The bytes of the resource `name` of type `type` in `table`, or nothing when there is none.
std::optional<std::span<const unsigned char>> FindResource(std::span<const EmbeddedResource> table,
                                                           std::string_view type,
                                                           std::string_view name) noexcept;

// The same lookup in the running program's own table.
inline std::optional<std::span<const unsigned char>> FindProgramResource(std::string_view type,
                                                                         std::string_view name) noexcept {
    return FindResource(ProgramResources(), type, name);
}

} // namespace platform::resources
