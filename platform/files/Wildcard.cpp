#include "files/Wildcard.h"

#include "text/CaseFold.h"

#include <string>

namespace platform::files {
namespace {

// Classic two-pointer glob match over already folded text; "?" matches one byte of ASCII
// names and one character in UTF-8 names.
bool Glob(std::string_view name, std::string_view mask) {
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    auto characterLength = [&](std::size_t at) {
        std::size_t length = 1;
        while (at + length < name.size() && (static_cast<unsigned char>(name[at + length]) & 0xC0) == 0x80)
            ++length;
        return length;
    };
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            n += characterLength(n);
            ++m;
        } else if (m < mask.size() && mask[m] == name[n]) {
            ++n;
            ++m;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += characterLength(starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    const std::string foldedName = text::FoldCase(name);
    const std::string foldedMask = text::FoldCase(mask);
    if (Glob(foldedName, foldedMask))
        return true;
    // A name without a dot is matched as if it ended in one, so "*.*" and "*." match it.
    if (foldedName.find('.') == std::string::npos)
        return Glob(foldedName + ".", foldedMask);
    return false;
}

} // namespace platform::files
