#pragma once
// A chunked request body read as it arrives. Its framing is read strictly, with no room for two
// readers of the same bytes (a proxy in front of us and we) to place the body's end differently:
// a size line is hex digits, then optional extensions after ";" (spaces and tabs may come
// before it, as the chunk-ext grammar's BWS allows), then CRLF, within 1 KB; every
// line ends in CRLF exactly; each chunk's data is followed by CRLF; the last chunk "0" is
// followed by trailer lines (skipped, 8 KB at most) and an empty line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::web {

// Decodes a chunked request body as it arrives, piece by piece (a piece may end anywhere,
// even inside a size line or a CRLF).
class ChunkedDecoder {
public:
    // TooLarge: a chunk's size would take the body past the bound, known from its size line.
    enum class State { NeedMore, Done, Malformed, TooLarge };
    struct Step {
        State state;
        std::size_t consumed;  // bytes of `input` used; when Done, what follows is the next request
    };

    // A body whose decoded bytes would pass `maxBodyBytes` is TooLarge as soon as a chunk size
    // says so, before any of that chunk's data is waited for.
    explicit ChunkedDecoder(std::uint64_t maxBodyBytes = kUnbounded) noexcept : maxBody_(maxBodyBytes) {}

    // Appends the decoded bytes to `out` when it is not null (a body we drop passes null).
    // Once Done, Malformed or TooLarge, every further call answers the same and uses nothing.
    Step Feed(std::string_view input, std::string* out);

    // Decoded bytes so far (the listener checks its body limit against this as data arrives).
    std::uint64_t DecodedBytes() const noexcept { return decoded_; }

    // A size line longer than this, extensions included, is refused.
    static constexpr std::size_t kMaxSizeLineBytes = 1024;
    // Trailer lines beyond this, line ends included, are refused.
    static constexpr std::size_t kMaxTrailerBytes = 8 * 1024;
    // No bound but what a size can hold (below 2^63).
    static constexpr std::uint64_t kUnbounded = ~std::uint64_t{0};

private:
    enum class Phase {
        SizeDigits,     // the chunk size's hex digits
        SizeSpaces,     // spaces or tabs after them, before ";"
        Extensions,     // after ";" up to the line's CR
        SizeLineEnd,    // the LF after the size line's CR
        Data,           // the chunk's bytes
        DataCr,         // the CR after a chunk's bytes
        DataLf,         // its LF
        TrailerStart,   // a trailer line, or the CR of the empty line that ends the body
        Trailer,        // within a trailer line
        TrailerLf,      // a trailer line's LF
        FinalLf,        // the LF of the empty line that ends the body
        Done,
        Malformed,
        TooLarge,
    };

    // Takes one byte of framing; false when it is not allowed there.
    bool TakeFramingByte(char c);
    bool TakeSizeDigit(char c);

    std::uint64_t maxBody_;
    Phase phase_ = Phase::SizeDigits;
    std::uint64_t chunkSize_ = 0;     // the size being read, then what is left of the chunk
    std::size_t sizeDigits_ = 0;      // digits read in the current size line
    std::size_t lineBytes_ = 0;       // bytes of the current size line so far
    std::size_t trailerBytes_ = 0;    // bytes of trailer lines so far
    std::uint64_t decoded_ = 0;
};

} // namespace platform::web
