#include "web/MultipartFields.h"

#include "text/CaseFold.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace platform::web {

namespace {

using platform::text::EqualsIgnoreCase;

// A boundary is 1 to 70 characters.
constexpr std::size_t kMaxBoundaryBytes = 70;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr std::string_view kDashes = "--";

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t';
}

std::string_view TrimmedFront(std::string_view s) noexcept {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view Trimmed(std::string_view s) noexcept {
    s = TrimmedFront(s);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// What `s` holds from `at` on; empty past its end.
std::string_view From(std::string_view s, std::size_t at) noexcept {
    return at < s.size() ? s.substr(at) : std::string_view();
}

// A header value's part before its parameters: "multipart/form-data", "form-data".
std::string_view LeadingValue(std::string_view header) noexcept {
    return Trimmed(header.substr(0, header.find(';')));
}

// Reads a quoted string from just after its opening quote and leaves `rest` after its closing
// one; the text goes to `text` when it is not null. `\"` and `\\` stand for the character they
// escape; a backslash before anything else is kept, as browsers send a backslash in a name as
// it is. False when the string never closes.
bool ReadQuoted(std::string_view& rest, std::string* text) {
    std::size_t at = 0;
    for (;;) {
        const auto stop = rest.find_first_of("\"\\", at);
        if (stop == std::string_view::npos)
            return false;
        if (text != nullptr)
            text->append(rest.substr(at, stop - at));
        if (rest[stop] == '"') {
            rest.remove_prefix(stop + 1);
            return true;
        }
        const bool escapes = stop + 1 < rest.size() && (rest[stop + 1] == '"' || rest[stop + 1] == '\\');
        if (text != nullptr)
            text->push_back(escapes ? rest[stop + 1] : '\\');
        at = stop + (escapes ? 2 : 1);
    }
}

// The value of the parameter named `wanted` (in any case) among the "; name=value" parameters
// that follow a header value's leading part, quoted or a plain token; the first one when
// several have the name. Nullopt when it is not there or a quoted value before it never closes.
std::optional<std::string> Parameter(std::string_view header, std::string_view wanted) {
    auto separator = header.find(';');
    while (separator != std::string_view::npos) {
        std::string_view rest = TrimmedFront(header.substr(separator + 1));
        const auto equals = rest.find('=');
        const auto semicolon = rest.find(';');
        if (equals == std::string_view::npos || equals > semicolon) {
            // A parameter without a value.
            header = rest;
            separator = semicolon;
            continue;
        }
        const bool isWanted = EqualsIgnoreCase(Trimmed(rest.substr(0, equals)), wanted);
        rest = TrimmedFront(rest.substr(equals + 1));
        std::string value;
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            if (!ReadQuoted(rest, isWanted ? &value : nullptr))
                return std::nullopt;
        } else {
            const auto end = rest.find(';');
            if (isWanted)
                value = Trimmed(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
        if (isWanted)
            return value;
        header = rest;
        separator = rest.find(';');
    }
    return std::nullopt;
}

// The form-data name a part's header lines give it (each line with its line end); nullopt for
// a part that is not a form field.
std::optional<std::string> FieldName(std::string_view headers) {
    while (!headers.empty()) {
        const auto end = headers.find(kLineEnd);
        const auto line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos ||
            !EqualsIgnoreCase(Trimmed(line.substr(0, colon)), "Content-Disposition"))
            continue;
        const auto value = line.substr(colon + 1);
        if (!EqualsIgnoreCase(LeadingValue(value), "form-data"))
            return std::nullopt;
        return Parameter(value, "name");
    }
    return std::nullopt;
}

// Adds the field of one part, the bytes between two delimiter lines: its header lines, a blank
// line, its value. False when the blank line is missing or the body is refused.
bool AddPart(std::string_view part, FormBody& form) {
    std::string_view headers;
    std::string_view value;
    if (part.substr(0, kLineEnd.size()) == kLineEnd) {
        value = part.substr(kLineEnd.size());
    } else {
        const auto blank = part.find(kBlankLine);
        if (blank == std::string_view::npos)
            return false;
        headers = part.substr(0, blank + kLineEnd.size());
        value = part.substr(blank + kBlankLine.size());
    }
    if (auto name = FieldName(headers))
        return AddFormField(form, std::move(*name), std::string(value));
    return true;
}

// A delimiter line in the body: a line end (none for one at the body's very start), "--", the
// boundary, then "--" for the closing one or else optional blanks and a line end.
struct DelimiterLine {
    std::size_t begin;  // where the part before it ends
    std::size_t end;    // where the part after it starts
    bool closing;
};

// Finds the delimiter lines of one body, in order.
class Delimiters {
public:
    Delimiters(std::string_view body, std::string_view boundary) : body_(body) {
        std::memcpy(text_.data(), "\r\n--", 4);
        std::memcpy(text_.data() + 4, boundary.data(), boundary.size());
        size_ = 4 + boundary.size();
    }

    std::optional<DelimiterLine> First() const {
        const auto atStart = Text().substr(kLineEnd.size());
        if (body_.substr(0, atStart.size()) == atStart) {
            if (auto line = LineFrom(0, atStart.size()))
                return line;
        }
        return After(0);
    }

    // The first delimiter line that begins at `from` or later.
    std::optional<DelimiterLine> After(std::size_t from) const {
        const auto text = Text();
        while (from + text.size() <= body_.size()) {
            const void* hit =
                ::memmem(body_.data() + from, body_.size() - from, text.data(), text.size());
            if (hit == nullptr)
                return std::nullopt;
            const auto begin = static_cast<std::size_t>(static_cast<const char*>(hit) - body_.data());
            if (auto line = LineFrom(begin, begin + text.size()))
                return line;
            // The boundary followed by something else is a part's own bytes.
            from = begin + 1;
        }
        return std::nullopt;
    }

private:
    std::string_view Text() const noexcept { return {text_.data(), size_}; }

    // The delimiter line beginning at `begin` whose boundary ends at `afterBoundary`.
    std::optional<DelimiterLine> LineFrom(std::size_t begin, std::size_t afterBoundary) const {
        const auto rest = From(body_, afterBoundary);
        if (rest.substr(0, kDashes.size()) == kDashes)
            return DelimiterLine{begin, afterBoundary + kDashes.size(), true};
        const auto padded = TrimmedFront(rest);
        if (padded.substr(0, kLineEnd.size()) != kLineEnd)
            return std::nullopt;
        return DelimiterLine{begin, body_.size() - padded.size() + kLineEnd.size(), false};
    }

    std::string_view body_;
    std::array<char, 4 + kMaxBoundaryBytes> text_{};
    std::size_t size_ = 0;
};

} // namespace

FormBody ParseMultipart(std::string_view contentType, std::string_view body) {
    if (!EqualsIgnoreCase(LeadingValue(contentType), "multipart/form-data"))
        return {};
    const auto boundary = Parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > kMaxBoundaryBytes)
        return {};
    const Delimiters delimiters(body, *boundary);
    auto current = delimiters.First();
    if (!current)
        return {};
    FormBody form;
    std::size_t parts = 0;
    while (!current->closing) {
        // Parts without a name count too: each costs a search of the body.
        if (++parts > kMaxFormFields)
            return {{}, FormFault::TooManyFields};
        const auto next = delimiters.After(current->end);
        if (!next || !AddPart(body.substr(current->end, next->begin - current->end), form))
            return {{}, form.fault};
        current = next;
    }
    return form;
}

} // namespace platform::web
