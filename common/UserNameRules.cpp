#include "UserNameRules.h"

#include <algorithm>

namespace {

constexpr std::u32string_view kFiltered = U"\"*/:<>?\\|";

bool IsControl(unsigned char c) noexcept { return c < 0x20 || c == 0x7F; }

} // namespace

bool IsFilteredNameChar(char32_t c) noexcept {
    return kFiltered.find(c) != std::u32string_view::npos;
}

std::string StripFilteredNameChars(std::string_view text) {
    // Every filtered and control character is ASCII, so the bytes of other characters pass.
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsControl(byte) && !IsFilteredNameChar(byte))
            kept.push_back(c);
    }
    return kept;
}

std::optional<std::string> UserNameProblem(std::string_view name) {
    if (name.empty())
        return std::string("A user name is required.");
    if (name == "." || name == ".." || StripFilteredNameChars(name).size() != name.size())
        return "\"" + std::string(name) +
               "\" cannot be used as a user name: it may not be \".\" or \"..\" or contain any "
               "of \" * / : < > ? \\ | or control characters.";
    return std::nullopt;
}
