#pragma once
// Writes to the end of a string through a pointer, for loops that write many small pieces (the
// cells of a grid): std::string::append checks its room and calls memcpy for every piece, which
// costs more than the piece. Room is made in blocks; while the appender lives the string holds
// unwritten bytes at its end, so nothing else may use it until the appender is gone, which
// cuts the string where the writing ended.
//
//   {
//       HtmlAppender html(page);
//       html.Put("<td>");
//       html.PutEscaped(text);
//       html.Put("</td>");
//   }

#include "web/HtmlEscape.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::web {

class HtmlAppender {
public:
    explicit HtmlAppender(std::string& out) noexcept
        : out_(out), at_(out.data() + out.size()), end_(at_) {}
    ~HtmlAppender() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }
    HtmlAppender(const HtmlAppender&) = delete;
    HtmlAppender& operator=(const HtmlAppender&) = delete;

    void Put(std::string_view text) {
        if (text.empty())
            return;  // an empty view's data may be null, which memcpy must not be given
        char* const at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        at_ = at + text.size();
    }
    void Put(char c) { *Room(1) = c; ++at_; }
    // Escaped as EscapeHtml does.
    void PutEscaped(std::string_view text) { at_ = WriteEscapedHtml(Room(EscapedHtmlRoom(text.size())), text); }
    void PutNumber(std::size_t number) {
        char* const at = Room(kMostDigits);
        at_ = std::to_chars(at, at + kMostDigits, number).ptr;
    }

private:
    static constexpr std::size_t kMostDigits = 20;
    static constexpr std::size_t kBlock = 4096;

    // Where `bytes` bytes may be written.
    char* Room(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) < bytes)
            Grow(bytes);
        return at_;
    }
    void Grow(std::size_t bytes) {
        const auto written = static_cast<std::size_t>(at_ - out_.data());
        out_.resize(written + (bytes > kBlock ? bytes : kBlock));
        at_ = out_.data() + written;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    char* at_;   // where the next piece goes
    char* end_;  // the end of the room made so far
};

} // namespace platform::web
