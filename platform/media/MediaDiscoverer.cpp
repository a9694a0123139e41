/*
 * Reports what a media file holds by running a GStreamer discoverer on it. DiscoverMediaFile
 * initialises GStreamer, turns the path into a URI and runs a new Discoverer on it with the given
 * time-out. StreamsOf walks the discoverer's flat stream list and keeps only the leaf streams,
 * skipping containers, cover-art images and any stream that has a successor. RecordOf turns each
 * kept stream into a StreamRecord, and each record gets the file's duration when that is known.
 * The discoverer's result code then decides whether the streams are kept or the file is refused
 * with a message.
 */
#include "media/MediaDiscoverer.h"

#include "media/CapsDescription.h"
#include "media/GstHandles.h"
#include "media/GstInit.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::media {
namespace {

// Owns one GstDiscoverer; the constructor throws with the library's text when it cannot
// be created.
class Discoverer {
public:
    explicit Discoverer(std::chrono::milliseconds timeout) {
        GErrorPtr error;
        // The milliseconds are scaled by GST_MSECOND into GstClockTime nanoseconds, so the default
        // 10'000 ms becomes 10'000'000'000.
        handle_ = Adopt(gst_discoverer_new(static_cast<GstClockTime>(timeout.count()) * GST_MSECOND,
                                           error.out()));
        if (!handle_)
            throw std::runtime_error(error ? error.message() : "cannot create a media discoverer");
    }

    // The discoverer's answer for `uri`; empty with `error` filled when it gave none.
    GstRef<GstDiscovererInfo> Discover(const char* uri, std::string& error) {
        GErrorPtr failure;
        GstRef<GstDiscovererInfo> info = Adopt(gst_discoverer_discover_uri(handle_.get(), uri, failure.out()));
        // The message is passed out even when info is also returned; DiscoverMediaFile clears it
        // again if the file is judged readable.
        if (failure)
            error = failure.message();
        return info;
    }

private:
    GstRef<GstDiscoverer> handle_;
};

// Reads the stream's audio-codec tag and tests whether its lower-cased text contains `word`. Only
// the tag is lowered, so `word` must be lower case to match. Returns false when there are no tags
// or no such tag.
bool CodecTagMentions(GstDiscovererStreamInfo* stream, const char* word) {
    const GstTagList* tags = gst_discoverer_stream_info_get_tags(stream);
    gchar* codec = nullptr;
    if (tags == nullptr || !gst_tag_list_get_string(tags, GST_TAG_AUDIO_CODEC, &codec))
        return false;
    // Frees the string that gst_tag_list_get_string handed out; the lowered copy below is a
    // separate allocation with its own owner.
    const GCharPtr owned(codec);
    const GCharPtr lowered(g_ascii_strdown(codec, -1));
    return std::strstr(lowered.get(), word) != nullptr;
}

// A still image among the video streams; StreamsOf skips it as cover art.
bool IsCoverArt(GstDiscovererStreamInfo* stream) {
    return GST_IS_DISCOVERER_VIDEO_INFO(stream) &&
           gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(stream));
}

// The stream left its demuxer raw, so the discoverer kept the container's caps for it; its
// sound or picture values are still known.
StreamRecord RawRecordOf(GstDiscovererStreamInfo* stream) {
    StreamRecord record;
    if (GST_IS_DISCOVERER_AUDIO_INFO(stream)) {
        auto* audio = GST_DISCOVERER_AUDIO_INFO(stream);
        // The codec tag is the only sign of float samples here. The same choice sets both the
        // subtype name and the first WaveFormat field.
        const bool isFloat = CodecTagMentions(stream, "float");
        record.majorType = MajorType::Audio;
        record.subtype = isFloat ? "IEEE_FLOAT" : "PCM";
        record.formatType = FormatType::WaveFormatEx;
        record.wave = WaveFormat{static_cast<std::uint16_t>(isFloat ? 3 : 1),
                                 gst_discoverer_audio_info_get_sample_rate(audio),
                                 static_cast<std::uint16_t>(gst_discoverer_audio_info_get_depth(audio)),
                                 static_cast<std::uint16_t>(gst_discoverer_audio_info_get_channels(audio))};
    } else if (GST_IS_DISCOVERER_VIDEO_INFO(stream)) {
        auto* video = GST_DISCOVERER_VIDEO_INFO(stream);
        record.majorType = MajorType::Video;
        record.formatType = FormatType::VideoInfo;
        record.video = VideoFormat{gst_discoverer_video_info_get_width(video),
                                   gst_discoverer_video_info_get_height(video),
                                   static_cast<std::uint16_t>(gst_discoverer_video_info_get_depth(video)), 0};
    }
    return record;
}

StreamRecord RecordOf(GstDiscovererStreamInfo* stream) {
    const CapsRef caps = Adopt(gst_discoverer_stream_info_get_caps(stream));
    // Both tests are needed. Container caps on a stream that is neither audio nor video still go
    // to DescribeCaps.
    if (IsContainerCaps(caps.get()) &&
        (GST_IS_DISCOVERER_AUDIO_INFO(stream) || GST_IS_DISCOVERER_VIDEO_INFO(stream)))
        return RawRecordOf(stream);
    StreamRecord record = DescribeCaps(caps.get());
    // Caps that DescribeCaps classed as MIDI keep that type. Any other audio stream is forced to
    // Audio whatever its caps said, and video and subtitle streams are forced the same way.
    if (GST_IS_DISCOVERER_AUDIO_INFO(stream) && record.majorType != MajorType::Midi)
        record.majorType = MajorType::Audio;
    else if (GST_IS_DISCOVERER_VIDEO_INFO(stream))
        record.majorType = MajorType::Video;
    else if (GST_IS_DISCOVERER_SUBTITLE_INFO(stream))
        record.majorType = MajorType::Text;
    return record;
}

std::vector<StreamRecord> StreamsOf(GstDiscovererInfo* info) {
    std::vector<StreamRecord> streams;
    const RefList<GstDiscovererStreamInfo> list(gst_discoverer_info_get_stream_list(info));
    const GstClockTime duration = gst_discoverer_info_get_duration(info);
    for (GstDiscovererStreamInfo* stream : list) {
        // Containers and the links of a chain (a tag demuxer before its audio) are not streams.
        const GstRef<GstDiscovererStreamInfo> next = Adopt(gst_discoverer_stream_info_get_next(stream));
        if (GST_IS_DISCOVERER_CONTAINER_INFO(stream) || IsCoverArt(stream) || next)
            continue;
        StreamRecord record = RecordOf(stream);
        // The duration belongs to the whole file, so every kept stream gets the same length;
        // 90'500'000'000 ns gives 90.5. An unknown duration leaves lengthSeconds at its default.
        if (GST_CLOCK_TIME_IS_VALID(duration))
            record.lengthSeconds = static_cast<double>(duration) / GST_SECOND;
        streams.push_back(std::move(record));
    }
    return streams;
}

} // namespace

Discovery DiscoverMediaFile(const std::filesystem::path& file, std::chrono::milliseconds timeout) {
    EnsureGstreamer();
    Discovery discovery;
    GErrorPtr uriError;
    const GCharPtr uri(gst_filename_to_uri(file.c_str(), uriError.out()));
    // A path that cannot become a URI returns with only the error filled; outcome keeps its
    // default.
    if (!uri) {
        discovery.error = uriError.message();
        return discovery;
    }
    // A new discoverer for each call, so concurrent calls share none. Its constructor can throw.
    Discoverer discoverer(timeout);
    const GstRef<GstDiscovererInfo> info = discoverer.Discover(uri.get(), discovery.error);
    // No info at all: the discoverer's message is already in discovery.error and there are no
    // streams.
    if (!info)
        return discovery;
    const GstDiscovererResult result = gst_discoverer_info_get_result(info.get());
    // Streams are collected before the verdict because a MISSING_PLUGINS result is accepted only
    // when at least one stream came out.
    discovery.streams = StreamsOf(info.get());
    // A file whose container is known but one of whose codecs is not still has streams worth
    // reporting; any other failure means the file could not be read as media.
    const bool readable = result == GST_DISCOVERER_OK ||
                          (result == GST_DISCOVERER_MISSING_PLUGINS && !discovery.streams.empty());
    if (readable) {
        discovery.outcome = DiscoveryOutcome::Described;
        discovery.error.clear();
    } else {
        // Any partial streams are dropped. If the discoverer gave no message, a fallback text is
        // chosen by result.
        discovery.streams.clear();
        if (discovery.error.empty())
            discovery.error = result == GST_DISCOVERER_TIMEOUT ? "time-out" : "not a media file";
    }
    return discovery;
}

} // namespace platform::media
