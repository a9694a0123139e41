// A connection's first bytes: any bytes must scan to an outcome without a crash, a head trickled
// in must scan to what one look at all of it gives (the scan resumes where the last look
// stopped), and every part of a head must lie inside the bytes it came from (but a version
// read as 1.1). A complete head then goes through RefuseHead, as the listener does.
#include "web/HttpHead.h"
#include "web/RequestFraming.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using platform::web::HeadScan;
using platform::web::RequestHead;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The same bytes of the input: the same place and length, not only the same text.
bool SameView(std::string_view a, std::string_view b) {
    return a.data() == b.data() && a.size() == b.size();
}

bool SameHead(const RequestHead& a, const RequestHead& b) {
    if (!SameView(a.method, b.method) || !SameView(a.target, b.target) ||
        !SameView(a.version, b.version) || a.fields.size() != b.fields.size())
        return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i)
        if (!SameView(a.fields[i].first, b.fields[i].first) || !SameView(a.fields[i].second, b.fields[i].second))
            return false;
    return true;
}

bool SameScan(const HeadScan& a, const HeadScan& b) {
    return a.outcome == b.outcome && a.length == b.length && SameHead(a.head, b.head);
}

// A part of the head lies within the head's bytes.
bool Inside(std::string_view part, std::string_view head) {
    if (part.empty())
        return true;
    return part.data() >= head.data() && part.data() + part.size() <= head.data() + head.size();
}

void CheckInvariants(const HeadScan& scan, std::string_view bytes) {
    Require(scan.length <= bytes.size());
    if (scan.outcome == HeadScan::Outcome::Incomplete)
        Require(scan.length == 0);
    if (scan.outcome != HeadScan::Outcome::Complete)
        return;
    Require(scan.length > 0);
    const auto head = bytes.substr(0, scan.length);
    // A higher minor version is read as "HTTP/1.1", which is not among the bytes.
    Require(scan.head.version == "HTTP/1.0" || scan.head.version == "HTTP/1.1");
    Require(Inside(scan.head.method, head) && Inside(scan.head.target, head) &&
            (Inside(scan.head.version, head) || scan.head.version == "HTTP/1.1"));
    for (const auto& [name, value] : scan.head.fields)
        Require(Inside(name, head) && Inside(value, head));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const HeadScan whole = platform::web::ScanHead(bytes);
    CheckInvariants(whole, bytes);

    // The head in two pieces, split where the first byte says: the second look starts its
    // search a little before where the first one ended, as the listener's does.
    const std::size_t split = size == 0 ? 0 : data[0] * (size + 1) / 256;
    const std::string_view prefix = bytes.substr(0, split);
    const HeadScan first = platform::web::ScanHead(prefix);
    CheckInvariants(first, prefix);
    if (first.outcome == HeadScan::Outcome::Incomplete) {
        const std::size_t searchFrom = prefix.size() > 3 ? prefix.size() - 3 : 0;
        const HeadScan resumed = platform::web::ScanHead(bytes, searchFrom);
        CheckInvariants(resumed, bytes);
        Require(SameScan(resumed, whole));
    }

    if (whole.outcome == HeadScan::Outcome::Complete)
        (void)platform::web::RefuseHead(whole.head);
    return 0;
}
