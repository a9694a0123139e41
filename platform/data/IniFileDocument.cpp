/*
 * Parses INI text into line records that hold offsets, not copies, into the decoded text, plus the
 * span of lines each section header covers. Lookups walk these spans and compare trimmed names
 * without regard to case. Every edit picks a byte range of the text and a replacement. Spliced
 * then builds the new file from the untouched text before and after that range, with the byte
 * order mark put back. The document itself never changes, so each edit must be reparsed before
 * another.
 */
#include "data/IniFileDocument.h"

#include "text/CaseFold.h"
#include "text/Encoding.h"

#include <set>

namespace platform::data {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// [begin, end) narrowed to exclude surrounding blanks of `text`.
void TrimRange(std::string_view text, std::size_t& begin, std::size_t& end) noexcept {
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
}

std::string_view Trimmed(std::string_view s) noexcept {
    std::size_t begin = 0;
    std::size_t end = s.size();
    TrimRange(s, begin, end);
    return s.substr(begin, end - begin);
}

} // namespace

IniFileDocument IniFileDocument::FromBytes(std::string_view bytes) {
    IniFileDocument document;
    // The mark is recorded so Spliced can write it back in front of any edited content.
    if (bytes.starts_with(kByteOrderMark)) {
        document.byteOrderMark_ = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    document.text_ = text::DecodeText(bytes);
    document.ParseLines();
    return document;
}

void IniFileDocument::ParseLines() {
    const std::string_view text = text_;
    std::size_t pos = 0;
    // Each pass takes one line: CR LF counts as one line end, a lone CR or LF as one each, and a
    // final line without a line end still forms a line, so "a\r\n\r\nb" yields three lines.
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos)
            stop = text.size();
        line.textEnd = stop;
        line.end = stop;
        if (stop < text.size())
            line.end = (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n')
                           ? stop + 2
                           : stop + 1;
        pos = line.end;

        std::size_t first = line.begin;
        std::size_t last = line.textEnd;
        TrimRange(text, first, last);
        const std::string_view content = text.substr(first, last - first);
        // The last "]" closes the name, so "[a]b]" names the section "a]b".
        const std::size_t closing = content.rfind(']');
        if (content.empty()) {
            line.kind = LineKind::Blank;
        } else if (content.front() == ';') {
            line.kind = LineKind::Comment;
        } else if (content.front() == '[' && closing != std::string_view::npos) {
            line.kind = LineKind::Section;
            std::size_t nameBegin = first + 1;
            std::size_t nameEnd = first + closing;
            TrimRange(text, nameBegin, nameEnd);
            line.nameBegin = nameBegin;
            line.nameSize = nameEnd - nameBegin;
        } else if (const std::size_t equals = content.find('='); equals != std::string_view::npos) {
            std::size_t nameBegin = first;
            std::size_t nameEnd = first + equals;
            TrimRange(text, nameBegin, nameEnd);
            std::size_t valueBegin = first + equals + 1;
            std::size_t valueEnd = last;
            TrimRange(text, valueBegin, valueEnd);
            // A line such as "=v" has an empty name and is kept as Other, so it is never found,
            // listed or edited.
            line.kind = nameEnd > nameBegin ? LineKind::Key : LineKind::Other;
            line.nameBegin = nameBegin;
            line.nameSize = nameEnd - nameBegin;
            line.valueBegin = valueBegin;
            line.valueSize = valueEnd - valueBegin;
        }

        // A header closes the span of the previous section; lines before the first header belong
        // to no span and so are never read or edited by key.
        if (line.kind == LineKind::Section) {
            if (!sections_.empty())
                sections_.back().end = lines_.size();
            sections_.push_back({lines_.size(), lines_.size() + 1});
        }
        lines_.push_back(line);
    }
    if (!sections_.empty())
        sections_.back().end = lines_.size();
}

std::string_view IniFileDocument::NameOf(const Line& line) const {
    return std::string_view(text_).substr(line.nameBegin, line.nameSize);
}

std::string_view IniFileDocument::ValueOf(const Line& line) const {
    return std::string_view(text_).substr(line.valueBegin, line.valueSize);
}

auto IniFileDocument::FindSection(std::string_view section) const -> std::optional<SectionSpan> {
    const std::string_view wanted = Trimmed(section);
    for (const SectionSpan& span : sections_) {
        if (text::EqualsIgnoreCase(NameOf(lines_[span.header]), wanted))
            return span;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFileDocument::FindKeyLine(const SectionSpan& span,
                                                        std::string_view key) const {
    const std::string_view wanted = Trimmed(key);
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        if (lines_[i].kind == LineKind::Key && text::EqualsIgnoreCase(NameOf(lines_[i]), wanted))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string_view> IniFileDocument::FindValue(std::string_view section,
                                                           std::string_view key) const {
    const auto span = FindSection(section);
    if (!span)
        return std::nullopt;
    const auto line = FindKeyLine(*span, key);
    if (!line)
        return std::nullopt;
    return ValueOf(lines_[*line]);
}

bool IniFileDocument::HasSection(std::string_view section) const {
    return FindSection(section).has_value();
}

std::vector<std::string> IniFileDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const auto span = FindSection(section);
    if (!span)
        return names;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (lines_[i].kind == LineKind::Key)
            names.emplace_back(NameOf(lines_[i]));
    }
    return names;
}

std::vector<std::string> IniFileDocument::SectionNames() const {
    std::vector<std::string> names;
    std::set<std::string> seen; // folded names
    for (const SectionSpan& span : sections_) {
        const std::string_view name = NameOf(lines_[span.header]);
        if (!name.empty() && seen.insert(text::FoldCase(name)).second)
            names.emplace_back(name);
    }
    return names;
}

std::string IniFileDocument::Spliced(std::size_t from, std::size_t to,
                                     std::string_view replacement) const {
    std::string out;
    out.reserve((byteOrderMark_ ? kByteOrderMark.size() : 0) + text_.size() + replacement.size());
    if (byteOrderMark_)
        out += kByteOrderMark;
    // Offsets index text_, which excludes the mark, so the mark is written first and the splice
    // range is not shifted by it.
    out.append(text_, 0, from);
    out += replacement;
    out.append(text_, to);
    return out;
}

std::optional<std::string> IniFileDocument::WithValue(std::string_view section,
                                                      std::string_view key,
                                                      std::string_view value) const {
    const std::string_view keyName = Trimmed(key);
    const auto span = FindSection(section);
    if (!span) {
        std::string added;
        // A file whose last line has no line end gets one first, so the header does not join that
        // line: "a=1" becomes "a=1\r\n[s]\r\nk=v\r\n".
        if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r')
            added += kNewLine;
        added.append("[").append(Trimmed(section)).append("]").append(kNewLine);
        added.append(keyName).append("=").append(value).append(kNewLine);
        return Spliced(text_.size(), text_.size(), added);
    }

    if (const auto found = FindKeyLine(*span, keyName)) {
        const Line& line = lines_[*found];
        // The stored value is compared trimmed with its quotes kept, so writing the value already
        // there changes nothing and no save happens.
        if (ValueOf(line) == value)
            return std::nullopt;
        // The name keeps its spelling in the file and the blanks around "=" are dropped. The old
        // line end is kept because the splice stops at textEnd, so "Key = 1\n" written with 2
        // becomes "Key=2\n".
        std::string edited(NameOf(line));
        edited.append("=").append(value);
        return Spliced(line.begin, line.textEnd, edited);
    }

    // With no key line in the section the new key goes right after the header; blank and comment
    // lines after the last key stay below it.
    std::size_t anchor = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (lines_[i].kind == LineKind::Key)
            anchor = i;
    }
    const Line& after = lines_[anchor];
    std::string added;
    if (after.end == after.textEnd) // the last line of a file without a final line end
        added += kNewLine;
    added.append(keyName).append("=").append(value).append(kNewLine);
    return Spliced(after.end, after.end, added);
}

std::optional<std::string> IniFileDocument::WithoutKey(std::string_view section,
                                                       std::string_view key) const {
    const auto span = FindSection(section);
    if (!span)
        return std::nullopt;
    const auto found = FindKeyLine(*span, key);
    if (!found)
        return std::nullopt;
    // The range runs to end, so the key's line end goes with it and no blank line is left.
    return Spliced(lines_[*found].begin, lines_[*found].end, {});
}

std::optional<std::string> IniFileDocument::WithoutSection(std::string_view section) const {
    const auto span = FindSection(section);
    if (!span)
        return std::nullopt;
    // span.end is at least header + 1, so end - 1 is a valid line; the removal takes that last
    // line's line end too.
    return Spliced(lines_[span->header].begin, lines_[span->end - 1].end, {});
}

} // namespace platform::data
