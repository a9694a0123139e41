// A chunked request body as it arrives: its first four bytes give the sizes of the pieces the
// rest is fed in (in turn), the rest is the body. Fed in pieces, with and without a place for
// the decoded bytes, it must end as it does fed all at once: the same state, bytes used and
// decoded bytes; and once Done or Malformed, the decoder must answer the same and use nothing.
#include "web/ChunkedBody.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using platform::web::ChunkedDecoder;

constexpr std::size_t kSizeBytes = 4;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

struct Outcome {
    ChunkedDecoder::State state = ChunkedDecoder::State::NeedMore;
    std::size_t consumed = 0;
    std::uint64_t decoded = 0;
    std::string bytes;  // what was decoded, when kept
};

// Feeds `body` in pieces of the sizes `sizes` gives in turn (a size may be 0: an empty piece),
// checking each step; `keep` says whether the decoded bytes are kept or dropped.
Outcome FeedInPieces(std::string_view body, const std::array<std::size_t, kSizeBytes>& sizes, bool keep) {
    ChunkedDecoder decoder;
    Outcome outcome;
    std::string* out = keep ? &outcome.bytes : nullptr;
    bool ended = false;
    std::size_t at = 0;
    for (std::size_t turn = 0; at < body.size() || turn == 0; ++turn) {
        const auto piece = body.substr(at, sizes[turn % kSizeBytes]);
        at += piece.size();
        const auto decodedBefore = decoder.DecodedBytes();
        const auto step = decoder.Feed(piece, out);
        Require(step.consumed <= piece.size());
        if (ended) {
            // Done or Malformed stays so, and takes nothing more.
            Require(step.state == outcome.state && step.consumed == 0);
            Require(decoder.DecodedBytes() == decodedBefore);
        } else if (step.state == ChunkedDecoder::State::NeedMore) {
            Require(step.consumed == piece.size());
        }
        if (keep)
            Require(outcome.bytes.size() == decoder.DecodedBytes());
        Require(decoder.DecodedBytes() - decodedBefore <= step.consumed);
        outcome.consumed += step.consumed;
        outcome.state = step.state;
        ended = step.state != ChunkedDecoder::State::NeedMore;
    }
    outcome.decoded = decoder.DecodedBytes();
    return outcome;
}

bool Agree(const Outcome& a, const Outcome& b) {
    return a.state == b.state && a.consumed == b.consumed && a.decoded == b.decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::size_t, kSizeBytes> sizes{};
    for (std::size_t i = 0; i < kSizeBytes; ++i)
        sizes[i] = i < size ? data[i] : 1;
    if (std::all_of(sizes.begin(), sizes.end(), [](std::size_t s) { return s == 0; }))
        sizes[0] = 1;
    const std::string_view body = input.substr(std::min(size, kSizeBytes));

    ChunkedDecoder once;
    Outcome whole;
    const auto step = once.Feed(body, &whole.bytes);
    whole.state = step.state;
    whole.consumed = step.consumed;
    whole.decoded = once.DecodedBytes();
    Require(whole.consumed <= body.size() && whole.bytes.size() == whole.decoded);
    Require(whole.state != ChunkedDecoder::State::NeedMore || whole.consumed == body.size());
    // Once ended, more bytes change nothing.
    if (whole.state != ChunkedDecoder::State::NeedMore) {
        const auto again = once.Feed(body, &whole.bytes);
        Require(again.state == whole.state && again.consumed == 0 && once.DecodedBytes() == whole.decoded);
    }

    const Outcome kept = FeedInPieces(body, sizes, true);
    Require(Agree(kept, whole) && kept.bytes == whole.bytes);
    const Outcome dropped = FeedInPieces(body, sizes, false);
    Require(Agree(dropped, whole) && dropped.bytes.empty());
    return 0;
}
