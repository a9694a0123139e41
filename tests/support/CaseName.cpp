#include "support/CaseName.h"

#include <cctype>

namespace testsupport {

std::string CaseName(std::string_view text, std::size_t index) {
    std::string name;
    bool wordStart = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) == 0 || byte >= 0x80) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name.empty() ? "Row" + std::to_string(index) : name;
}

} // namespace testsupport
