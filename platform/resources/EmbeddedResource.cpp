/*
 * Finds a resource's bytes in a table by scanning it in order and matching type and name with
 * EqualsIgnoreCase, which folds case under Unicode rules.
 */
#include "resources/EmbeddedResource.h"

#include "text/CaseFold.h"

namespace platform::resources {

std::optional<std::span<const unsigned char>> FindResource(std::span<const EmbeddedResource> table,
                                                           std::string_view type,
                                                           std::string_view name) noexcept {
    // When entries differ only in case, the first one in the table wins; an empty table returns
    // nothing.
    for (const auto& resource : table) {
        if (text::EqualsIgnoreCase(resource.type, type) && text::EqualsIgnoreCase(resource.name, name))
            return resource.bytes;
    }
    return std::nullopt;
}

} // namespace platform::resources
