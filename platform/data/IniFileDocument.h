#pragma once
// The text of one INI file, parsed line by line without losing a byte, with the lookups and the
// one-line edits of the old profile functions. An edit yields the new file content; every line
// it does not touch keeps its bytes.
//
// Rules, as the profile functions had them:
// - Lines end in CR LF, LF or CR. A UTF-8 byte order mark at the start is skipped and kept.
// - "[name]" (first "[" and last "]" of the line) starts a section; lines before the first
//   section belong to none. A line whose first non-blank character is ";" is a comment. Any
//   other line with "=" is a key: its name is the text before the first "=", its value the text
//   after it, both trimmed of blanks. Other lines are kept and otherwise ignored.
// - Section and key names match without regard to case, trimmed of blanks.
// - Where a section stands twice, only its first occurrence counts: reads, writes, deletes and
//   erasing see that one; the later one stays in the file untouched (and is seen again once the
//   first has been erased). Where a key stands twice in a section, the first is read and written.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::data {

class IniFileDocument {
public:
    // Bytes that are not valid UTF-8 are read as Windows-1252; edits then save the whole text
    // as UTF-8 (every line keeps its text, not its bytes).
    static IniFileDocument FromBytes(std::string_view bytes);

    // The value of a key as it stands (trimmed, quotes kept), or nothing when there is no key.
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;

    bool HasSection(std::string_view section) const;

    // Every key line of the section in file order, duplicates included, as the old listing gave.
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Section names in file order, each once in its first spelling; nameless "[]" left out.
    std::vector<std::string> SectionNames() const;

    // The new file content, or nothing when the file would not change.
    // A new key goes after the last key line of its section (before trailing blank lines and
    // comments); a new section goes at the end of the file. New lines end in CR LF.
    std::optional<std::string> WithValue(std::string_view section, std::string_view key,
                                         std::string_view value) const;
    std::optional<std::string> WithoutKey(std::string_view section, std::string_view key) const;
    // Removes the header and every line up to the next section header.
    std::optional<std::string> WithoutSection(std::string_view section) const;

private:
    enum class LineKind { Blank, Comment, Section, Key, Other };

    // Offsets into text_: [begin, textEnd) is the line's text, [textEnd, end) its line end.
    struct Line {
        std::size_t begin = 0;
        std::size_t textEnd = 0;
        std::size_t end = 0;
        LineKind kind = LineKind::Other;
        std::size_t nameBegin = 0;
        std::size_t nameSize = 0;
        std::size_t valueBegin = 0;
        std::size_t valueSize = 0;
    };

    // Lines [header, end) of one section occurrence.
    struct SectionSpan {
        std::size_t header = 0;
        std::size_t end = 0;
    };

    void ParseLines();
    std::string_view NameOf(const Line& line) const;
    std::string_view ValueOf(const Line& line) const;
    std::optional<SectionSpan> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKeyLine(const SectionSpan& span, std::string_view key) const;
    std::string Spliced(std::size_t from, std::size_t to, std::string_view replacement) const;

    bool byteOrderMark_ = false;
    std::string text_; // UTF-8, without the byte order mark
    std::vector<Line> lines_;
    std::vector<SectionSpan> sections_;
};

} // namespace platform::data
