#pragma once
// The Windows Media writer a station ends in: encodes what the station plays with a profile and
// serves the result to players through its network sink on the station's port. `TASFWriter`
// takes a system profile by index; `TASFWriter2` also loads custom ".prx" profile files.
// Used on the station thread; the sink's callbacks run on the sink's own thread.

#include "media/AsfEncoder.h"
#include "media/MmshServer.h"
#include "media/WriterProfile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// The assertion errors of profile loading; the station's profile steps turn them into E_FAIL.
class EAssertionFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TASFWriter {
public:
    explicit TASFWriter(std::string Name);
    virtual ~TASFWriter();
    TASFWriter(const TASFWriter&) = delete;
    TASFWriter& operator=(const TASFWriter&) = delete;

    const std::string& Name() const noexcept { return FName; }

    std::uint32_t Port = 0;
    std::uint32_t MaxUsers = 0;
    // Where the sink listens; every interface unless a test narrows it.
    std::string BindAddress = "0.0.0.0";

    // The system profile `Index` (0..26). Throws std::out_of_range for another index.
    void SetProfileIndex(int Index);
    const platform::media::WriterProfile& Profile() const noexcept { return FProfile; }

    // Starts the network sink (when `Port` and `MaxUsers` are both above 0; a port that cannot
    // be opened yet is logged and tried again) and the encoders. Throws std::runtime_error
    // when the encoders refuse the profile.
    // Later profile changes rebuild the encoders on the same sink.
    void Activate();
    // Opens the network sink alone (as Activate does), so that players can connect before
    // the encoders start with the profile of what is played first; they wait for its header.
    void OpenSink();
    bool Active() const noexcept { return FEncoder != nullptr; }
    // Stops the encoders and the sink; connected players get the end of the stream.
    void Deactivate() noexcept;

    // Plays `File` into the running writer. Throws when the writer is not active.
    void PlayFile(const std::filesystem::path& File);
    // Plays live sources (GStreamer launch descriptions, "" for none) into the running writer
    // in place of a file. Throws when the writer is not active or a source cannot be opened.
    void PlayLive(const std::string& AudioSource, const std::string& VideoSource);
    // Plays `Track` of the audio CD in the drive `Device` into the running writer in place of
    // a file; its end (or a drive that cannot be read) is reported as a file's. Throws when the
    // writer is not active or the track number is outside 1..99.
    void PlayCdTrack(const std::filesystem::path& Device, int Track);
    void StopFile() noexcept;
    // Around the start of a new item that may need another profile: players that ask in
    // between wait, so that they get the header of what follows (a rebuild's new header, or
    // the present one when the profile stays).
    void HoldNewPlayers();
    void ReleaseNewPlayers();
    // Called (on a streaming thread) when the file given to PlayFile has ended.
    void SetOnTrackEnded(std::function<void()> Handler);

    // The network sink; null without one.
    platform::media::MmshServer* NetworkSink() const noexcept { return FSink.get(); }
    // Decides at accept which dotted IPv4 addresses may play; none set admits every address.
    void SetAccessCheck(platform::media::MmshServer::AccessCheck Check);
    // Told of every player that starts and stops holding a client place.
    void SetClientObserver(platform::media::MmshServer::ClientObserver Observer);

protected:
    // Takes `NewProfile`; a running writer whose profile changes is rebuilt on the same sink,
    // and its players get the new header.
    void ApplyProfile(platform::media::WriterProfile NewProfile);

private:
    std::unique_ptr<platform::media::MmshServer> CreateSink(const platform::media::MmshServerOptions& options);
    void StartEncoder();

    std::string FName;
    platform::media::WriterProfile FProfile;
    std::unique_ptr<platform::media::MmshServer> FSink;
    std::unique_ptr<platform::media::AsfEncoder> FEncoder;

    // The sink calls these on its own thread while the station thread may replace them.
    std::mutex FCallbackMutex;
    platform::media::MmshServer::AccessCheck FAccessCheck;
    platform::media::MmshServer::ClientObserver FClientObserver;
    std::function<void()> FOnTrackEnded;
};

class TASFWriter2 : public TASFWriter {
public:
    using TASFWriter::TASFWriter;

    // Takes the custom profile in `FileName`. Throws EAssertionFailed "filehandle = 0" when the
    // file cannot be read, and "LoadProfileByData failed : " with the result code when its
    // text is not a profile the writer can encode; the profile is then unchanged.
    void LoadProfileFromFile(const std::filesystem::path& FileName);
};
