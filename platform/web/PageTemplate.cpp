/*
 * Loads a page template from a folder after checking that its name cannot lead out of that folder,
 * and scans template text for {{name}} placeholders. ForEachPlaceholder is the one scanner behind
 * PlaceholderNames, FillPlaceholders and AppendFilledPlaceholders, so all three agree on where a
 * placeholder starts and ends and on its trimmed name. FillPlaceholders builds on
 * AppendFilledPlaceholders by appending each rendered part to the string being built.
 */
#include "web/PageTemplate.h"

#include "files/ReadFile.h"
#include "files/PathNames.h"
#include "text/Encoding.h"

#include <vector>

namespace platform::web {

namespace {

// Refuses an empty name, a name holding a NUL, a name that is absolute once its slashes are
// normalized, and any name with a ".." part, so "sub/../x" is refused as well as "../x".
bool StaysInFolder(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    const std::filesystem::path relative(platform::files::ToSlashes(name));
    if (relative.is_absolute())
        return false;
    for (const auto& part : relative) {
        if (part == "..")
            return false;
    }
    return true;
}

// Calls `visit(begin, end, name)` for each {{name}} in `text`.
template <class Visitor>
void ForEachPlaceholder(const std::string& text, Visitor&& visit) {
    std::size_t at = 0;
    while ((at = text.find("{{", at)) != std::string::npos) {
        const auto close = text.find("}}", at + 2);
        // An unclosed "{{" ends the scan, and the rest of the text stays literal: "a {{b" yields
        // no placeholder.
        if (close == std::string::npos)
            return;
        std::string name = text.substr(at + 2, close - at - 2);
        const auto first = name.find_first_not_of(" \t");
        const auto last = name.find_last_not_of(" \t");
        // Spaces and tabs are trimmed, so "{{ Title }}" gives "Title"; "{{  }}" gives an empty
        // name, which is still visited.
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        visit(at, close + 2, name);
        // The scan resumes after "}}", so placeholders do not nest: "{{a{{b}}" gives the single
        // name "a{{b".
        at = close + 2;
    }
}

} // namespace

std::optional<std::string> LoadPageTemplate(const std::filesystem::path& folder,
                                            const std::string& name) {
    if (!StaysInFolder(name))
        return std::nullopt;
    const auto path = platform::files::ResolveNoCase(folder / platform::files::ToSlashes(name));
    std::error_code ec;
    // A directory or a missing path yields nullopt; the error_code overload keeps this check from
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    // A failure to read or decode the file also becomes nullopt instead of an exception.
    try {
        return platform::text::DecodeText(platform::files::ReadFileBytes(path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> PlaceholderNames(const std::string& text) {
    std::vector<std::string> names;
    ForEachPlaceholder(text, [&](std::size_t, std::size_t, const std::string& name) {
        names.push_back(name);
    });
    return names;
}

std::string FillPlaceholders(const std::string& text,
                             const std::function<std::string(const std::string& name)>& render) {
    std::string out;
    AppendFilledPlaceholders(text, out, [&](const std::string& name) { out += render(name); });
    return out;
}

void AppendFilledPlaceholders(const std::string& text, std::string& out,
                              const std::function<void(const std::string& name)>& renderInto) {
    std::size_t copied = 0;
    ForEachPlaceholder(text, [&](std::size_t begin, std::size_t end, const std::string& name) {
        // Copies the literal text between the end of the previous placeholder and the start of
        // this one before its rendered part, keeping the template's order.
        out.append(text, copied, begin - copied);
        renderInto(name);
        copied = end;
    });
    // Copies the tail after the last placeholder, or the whole text when it has none.
    out.append(text, copied, std::string::npos);
}

} // namespace platform::web
