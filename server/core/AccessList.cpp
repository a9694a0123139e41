/*
 * Decides from the cached IPMan.xml rows whether a client address may use the server. GetField
 * cuts the dotted parts, and IsAccessListAddress checks a row's written form.
 */
#include "AccessList.h"

#include "AccessListFile.h"

#include <vector>

namespace {

// Drops every byte up to and including space, control characters too, from both ends, so a row
// part " 10" matches "10".
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool PatternMatches(const std::string& rowIP, std::string_view clientIP) {
    for (int part = 1; part <= 4; ++part) {
        const auto rowPart = GetField(".", rowIP, part);
        const auto trimmedRow = TrimBlanks(rowPart);
        if (trimmedRow == "0")
            continue;
        const auto clientPart = GetField(".", clientIP, part);
        if (trimmedRow != TrimBlanks(clientPart))
            return false;
    }
    return true;
}

// Checks the rows in three passes: an exact Allow row wins first, then an exact Block row, then
// the first row in file order whose pattern matches. A matching row whose Access is neither word
// refuses.
bool Decide(const std::vector<AccessListRow>& rows, std::string_view clientIP) {
    bool anyAllow = false;
    for (const auto& row : rows) {
        if (row.Access != "Allow")
            continue;
        anyAllow = true;
        if (row.IP == clientIP)
            return true;
    }
    for (const auto& row : rows)
        if (row.Access == "Block" && row.IP == clientIP)
            return false;
    for (const auto& row : rows)
        if (PatternMatches(row.IP, clientIP))
            return row.Access == "Allow";
    // When no row matches, the address is admitted only if the list has no Allow row. A list of
    // Block rows alone admits everyone else.
    return !anyAllow;
}

} // namespace

std::string GetField(std::string_view Delimiter, std::string_view Text, int Index) {
    for (int skipped = 1; skipped < Index; ++skipped) {
        const auto at = Delimiter.empty() ? std::string_view::npos : Text.find(Delimiter);
        if (at == std::string_view::npos)
            return {};
        Text.remove_prefix(at + Delimiter.size());
    }
    const auto end = Delimiter.empty() ? std::string_view::npos : Text.find(Delimiter);
    return std::string(Text.substr(0, end));
}

bool IsAccessListAddress(std::string_view IP) {
    int parts = 0;
    for (;;) {
        const auto dot = IP.find('.');
        const auto part = IP.substr(0, dot);
        const bool digits = !part.empty() && part.size() <= 3 &&
                            part.find_first_not_of("0123456789") == std::string_view::npos;
        // At most three digits reach stoi, so it cannot overflow. "01" is refused, and "0" is
        // accepted.
        if (!digits || (part.size() > 1 && part.front() == '0') || std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            return parts == 4;
        IP.remove_prefix(dot + 1);
    }
}

// Any exception, including one from building the path, falls through to a refusal.
bool IsIPAllowed(std::string_view ClientIP) {
    try {
        const auto list = CurrentAccessList(CurrentAccessListPath());
        switch (list->state) {
        case AccessListContents::State::Missing:
            return true;
        case AccessListContents::State::Unreadable:
            return false;
        case AccessListContents::State::Readable:
            return Decide(list->rows, ClientIP);
        }
    } catch (...) {
    }
    return false;
}
