#include "web/ChunkedBody.h"

#include "text/HexDigit.h"

#include <algorithm>

namespace platform::web {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// A chunk size stays below 2^63: one more digit would take it past when it is 2^59 or more.
constexpr std::uint64_t kLargestBeforeDigit = (std::uint64_t{1} << 59) - 1;

} // namespace

ChunkedDecoder::Step ChunkedDecoder::Feed(std::string_view input, std::string* out) {
    std::size_t at = 0;
    while (at < input.size()) {
        if (phase_ == Phase::Done || phase_ == Phase::Malformed || phase_ == Phase::TooLarge)
            break;
        if (phase_ == Phase::Data) {
            const auto take = static_cast<std::size_t>(
                std::min<std::uint64_t>(chunkSize_, input.size() - at));
            if (out != nullptr)
                out->append(input.data() + at, take);
            at += take;
            decoded_ += take;
            chunkSize_ -= take;
            if (chunkSize_ == 0)
                phase_ = Phase::DataCr;
            continue;
        }
        if (!TakeFramingByte(input[at])) {
            if (phase_ != Phase::TooLarge)
                phase_ = Phase::Malformed;
            break;
        }
        ++at;
    }
    switch (phase_) {
    case Phase::Done:
        return {State::Done, at};
    case Phase::Malformed:
        return {State::Malformed, at};
    case Phase::TooLarge:
        return {State::TooLarge, at};
    default:
        return {State::NeedMore, at};
    }
}

bool ChunkedDecoder::TakeFramingByte(char c) {
    switch (phase_) {
    case Phase::SizeDigits:
        return TakeSizeDigit(c);
    case Phase::SizeSpaces:
        if (++lineBytes_ > kMaxSizeLineBytes)
            return false;
        if (c == ';')
            phase_ = Phase::Extensions;
        return c == ';' || c == ' ' || c == '\t';
    case Phase::Extensions:
        if (c == kLf || ++lineBytes_ > kMaxSizeLineBytes)
            return false;
        if (c == kCr)
            phase_ = Phase::SizeLineEnd;
        return true;
    case Phase::SizeLineEnd:
        if (c != kLf)
            return false;
        phase_ = chunkSize_ == 0 ? Phase::TrailerStart : Phase::Data;
        return true;
    case Phase::DataCr:
        phase_ = Phase::DataLf;
        return c == kCr;
    case Phase::DataLf:
        phase_ = Phase::SizeDigits;
        sizeDigits_ = 0;
        lineBytes_ = 0;
        return c == kLf;
    case Phase::TrailerStart:
        if (c == kCr) {
            phase_ = Phase::FinalLf;
            return true;
        }
        phase_ = Phase::Trailer;
        [[fallthrough]];
    case Phase::Trailer:
        if (c == kLf || ++trailerBytes_ > kMaxTrailerBytes)
            return false;
        if (c == kCr)
            phase_ = Phase::TrailerLf;
        return true;
    case Phase::TrailerLf:
        if (c != kLf || ++trailerBytes_ > kMaxTrailerBytes)
            return false;
        phase_ = Phase::TrailerStart;
        return true;
    case Phase::FinalLf:
        phase_ = Phase::Done;
        return c == kLf;
    case Phase::Data:
    case Phase::Done:
    case Phase::Malformed:
    case Phase::TooLarge:
        break;
    }
    return false;
}

bool ChunkedDecoder::TakeSizeDigit(char c) {
    if (++lineBytes_ > kMaxSizeLineBytes)
        return false;
    if (const int digit = platform::text::HexDigitValue(c); digit >= 0) {
        if (chunkSize_ > kLargestBeforeDigit)
            return false;
        chunkSize_ = chunkSize_ * 16 + static_cast<std::uint64_t>(digit);
        ++sizeDigits_;
        // More digits only make it larger: the answer need not wait for the rest of the line.
        if (chunkSize_ > maxBody_ - decoded_) {
            phase_ = Phase::TooLarge;
            return false;
        }
        return true;
    }
    if (sizeDigits_ == 0)
        return false;
    if (c == ';') {
        phase_ = Phase::Extensions;
        return true;
    }
    if (c == ' ' || c == '\t') {
        phase_ = Phase::SizeSpaces;
        return true;
    }
    if (c == kCr) {
        phase_ = Phase::SizeLineEnd;
        return true;
    }
    return false;
}

} // namespace platform::web
