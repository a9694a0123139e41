#include "web/FormFields.h"

#include "text/CaseFold.h"

#include <microhttpd.h>

#include <memory>

namespace platform::web {

namespace {

int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct ProcessorFree {
    void operator()(MHD_PostProcessor* processor) const noexcept {
        MHD_destroy_post_processor(processor);
    }
};

// Collects the processor's pieces; a long value comes in several, at growing offsets.
struct Collector {
    PostedFields fields;
    PostedFields::iterator last = fields.end();
};

MHD_Result CollectField(void* cls, MHD_ValueKind, const char* key, const char*, const char*,
                        const char*, const char* data, uint64_t offset, size_t size) {
    auto& collector = *static_cast<Collector*>(cls);
    const std::string_view piece(data != nullptr ? data : "", data != nullptr ? size : 0);
    if (offset > 0 && collector.last != collector.fields.end() && collector.last->first == key)
        collector.last->second.append(piece);
    else
        collector.last = collector.fields.emplace(key, std::string(piece));
    return MHD_YES;
}

} // namespace

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

PostedFields ParseUrlEncoded(std::string_view body) {
    PostedFields fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const auto pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        fields.emplace(PercentDecode(pair.substr(0, equals), true),
                       equals == std::string_view::npos
                           ? std::string()
                           : PercentDecode(pair.substr(equals + 1), true));
    }
    return fields;
}

PostedFields ParseFormBody(MHD_Connection& connection, const std::string& contentType,
                           const std::string& body) {
    if (platform::text::StartsWithIgnoreCase(contentType, "application/x-www-form-urlencoded"))
        return ParseUrlEncoded(body);
    if (!platform::text::StartsWithIgnoreCase(contentType, "multipart/form-data"))
        return {};
    Collector collector;
    std::unique_ptr<MHD_PostProcessor, ProcessorFree> processor(
        MHD_create_post_processor(&connection, 16 * 1024, CollectField, &collector));
    if (!processor || MHD_post_process(processor.get(), body.data(), body.size()) != MHD_YES)
        return {};
    processor.reset();  // flushes the last field
    return std::move(collector.fields);
}

} // namespace platform::web
