#pragma once
// The ASF writer of a stream: encodes a profile's streams (WMA2, WMV2) into a streamable ASF
// stream with fixed-size packets and hands the header and every packet on as they are made.
// The writer runs in real time for as long as it exists: live fillers keep each stream going
// (silence, black) while no file feeds it, so the ASF timeline and header stay the same for
// the players connected while files come and go.

#include "GstHandles.h"
#include "MixerBranch.h"
#include "WriterProfile.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::media {

class WriterFileFeed;
class AsfLiveInput;
class AsfCdInput;

struct AsfEncoderOutput {
    // The ASF header object followed by the first 50 bytes of the data object.
    std::function<void(std::string header)> header;
    // One packet; `keyFrame` when decoding can start with it.
    std::function<void(std::string packet, bool keyFrame)> packet;
    // The file given to PlayFile has ended (or cannot be played). Called on a streaming
    // thread (or within PlayFile when the file cannot be opened): hand it to the owner's
    // thread, do not call the writer from it.
    std::function<void()> trackEnded;
};

class AsfEncoder {
public:
    static constexpr unsigned kPacketSize = 3200;

    // Builds and starts the writer. Throws std::runtime_error with GStreamer's text when an
    // element is missing or the encoders refuse the profile's settings.
    AsfEncoder(WriterProfile profile, AsfEncoderOutput output);
    // Stops the writer; no output is called after it returns.
    ~AsfEncoder();
    AsfEncoder(const AsfEncoder&) = delete;
    AsfEncoder& operator=(const AsfEncoder&) = delete;

    const WriterProfile& Profile() const noexcept { return profile_; }

    // Plays `file` into the writer in place of the current one (if any). Throws
    // std::runtime_error when no decoder can be made for it.
    void PlayFile(const std::filesystem::path& file);
    // Plays live sources (launch descriptions, "" for none) in place of the current file or
    // sources. Throws std::runtime_error when a source cannot be opened.
    void PlayLive(const std::string& audioSource, const std::string& videoSource);
    // Plays `track` of the audio CD in the drive `device` in place of the current file or
    // sources; its end, or a drive or track that cannot be read, is reported as a file's.
    // Throws std::invalid_argument for a track outside 1..99, std::runtime_error when no CD
    // audio source is installed.
    void PlayCdTrack(const std::filesystem::path& device, int track);
    // Stops the current file, track or live sources; the fillers go on.
    void StopFile();

    // The pipeline description the writer runs (for the profile's streams).
    static std::string Describe(const WriterProfile& profile);

private:
    void Release() noexcept;
    void StopInputs() noexcept; // with feedMutex_ held
    FeedTarget AudioTarget() const;
    FeedTarget VideoTarget() const;
    static GstFlowReturn OnSample(GstAppSink* sink, gpointer self);
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    WriterProfile profile_;
    AsfEncoderOutput output_;
    ElementRef pipeline_;
    ElementRef audioMixer_;
    ElementRef videoMixer_;
    std::recursive_mutex feedMutex_; // the bus thread reads feed_ while the owner replaces it
    std::unique_ptr<WriterFileFeed> feed_;
    std::unique_ptr<AsfLiveInput> live_;
    std::unique_ptr<AsfCdInput> cd_;
    std::optional<int> videoStream_; // set from the header, on the streaming thread
};

// The caps the mixer of each stream takes and the encoder gets.
std::string AudioCapsFor(const AudioSettings& audio);
std::string VideoCapsFor(const VideoSettings& video);

} // namespace platform::media
