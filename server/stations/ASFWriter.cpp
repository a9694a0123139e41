#include "ASFWriter.h"

#include "AppLog.h"

#include "media/ProfileFile.h"

namespace {

using namespace std::chrono_literals;

// How often a port that another stream still holds (one on its way out) is tried again.
constexpr auto kPortRetry = 200ms;

} // namespace

TASFWriter::TASFWriter(std::string Name) : FName(std::move(Name)), FProfile(platform::media::SystemProfile(21)) {}

TASFWriter::~TASFWriter() { Deactivate(); }

void TASFWriter::SetProfileIndex(int Index) { ApplyProfile(platform::media::SystemProfile(Index)); }

void TASFWriter::ApplyProfile(platform::media::WriterProfile NewProfile) {
    const bool changed = !(NewProfile == FProfile);
    FProfile = std::move(NewProfile);
    if (changed && FEncoder) {
        // Players that ask from now on wait for the new header: the old one would announce
        // streams that no longer come.
        if (FSink)
            FSink->ExpectNewHeader();
        // Stop the old encoders before the new ones start: both would feed the same sink.
        FEncoder.reset();
        StartEncoder();
    }
}

void TASFWriter::Activate() {
    if (FEncoder)
        return;
    OpenSink();
    StartEncoder();
}

void TASFWriter::OpenSink() {
    if (FSink || Port == 0 || Port > 0xFFFF || MaxUsers == 0)
        return;
    platform::media::MmshServerOptions options;
    options.port = static_cast<unsigned short>(Port);
    options.maxUsers = MaxUsers;
    options.bindAddress = BindAddress;
    // A port still held (by the stream of a session that has just ended, or by another
    // program) is tried again until it opens; the players get the stream from then on.
    options.bindRetry = kPortRetry;
    const std::string port = std::to_string(Port);
    options.portRefused = [port](const std::string& failure) {
        LogMessage("Stream port " + port + " cannot be opened (" + failure + "); trying again", "Server");
    };
    options.portOpened = [port] { LogMessage("Stream port " + port + " is open", "Server"); };
    try {
        FSink = CreateSink(options);
    } catch (const std::exception& error) {
        // The stream cannot be served at all (no socket to be had): the writer runs without.
        LogMessage("Stream port " + port + " cannot be served: " + error.what(), "Server");
        FSink.reset();
    }
}

std::unique_ptr<platform::media::MmshServer> TASFWriter::CreateSink(const platform::media::MmshServerOptions& options) {
    return std::make_unique<platform::media::MmshServer>(
            options,
            [this](const std::string& address) {
                std::lock_guard lock(FCallbackMutex);
                return !FAccessCheck || FAccessCheck(address);
            },
            [this](platform::media::MmshClientEvent event, const std::string& address) {
                std::lock_guard lock(FCallbackMutex);
                if (FClientObserver)
                    FClientObserver(event, address);
            });
}

void TASFWriter::StartEncoder() {
    platform::media::AsfEncoderOutput output;
    auto* sink = FSink.get();
    output.header = [sink](std::string header) {
        if (sink != nullptr)
            sink->SetHeader(std::move(header));
    };
    output.packet = [sink](std::string packet, bool keyFrame) {
        if (sink != nullptr)
            sink->PushPacket(std::move(packet), keyFrame);
    };
    output.trackEnded = [this] {
        std::function<void()> handler;
        {
            std::lock_guard lock(FCallbackMutex);
            handler = FOnTrackEnded;
        }
        if (handler)
            handler();
    };
    FEncoder = std::make_unique<platform::media::AsfEncoder>(FProfile, std::move(output));
}

void TASFWriter::Deactivate() noexcept {
    FEncoder.reset();
    if (FSink)
        FSink->EndStream();
    FSink.reset();
}

void TASFWriter::PlayFile(const std::filesystem::path& File) {
    if (!FEncoder)
        throw std::runtime_error("writer " + FName + " is not active");
    FEncoder->PlayFile(File);
}

void TASFWriter::PlayLive(const std::string& AudioSource, const std::string& VideoSource) {
    if (!FEncoder)
        throw std::runtime_error("writer " + FName + " is not active");
    FEncoder->PlayLive(AudioSource, VideoSource);
}

void TASFWriter::PlayCdTrack(const std::filesystem::path& Device, int Track) {
    if (!FEncoder)
        throw std::runtime_error("writer " + FName + " is not active");
    FEncoder->PlayCdTrack(Device, Track);
}

void TASFWriter::StopFile() noexcept {
    if (FEncoder)
        FEncoder->StopFile();
}

void TASFWriter::HoldNewPlayers() {
    if (FSink)
        FSink->HoldNewPlayers();
}

void TASFWriter::ReleaseNewPlayers() {
    if (FSink)
        FSink->ReleaseNewPlayers();
}

void TASFWriter::SetOnTrackEnded(std::function<void()> Handler) {
    std::lock_guard lock(FCallbackMutex);
    FOnTrackEnded = std::move(Handler);
}

void TASFWriter::SetAccessCheck(platform::media::MmshServer::AccessCheck Check) {
    std::lock_guard lock(FCallbackMutex);
    FAccessCheck = std::move(Check);
}

void TASFWriter::SetClientObserver(platform::media::MmshServer::ClientObserver Observer) {
    std::lock_guard lock(FCallbackMutex);
    FClientObserver = std::move(Observer);
}

void TASFWriter2::LoadProfileFromFile(const std::filesystem::path& FileName) {
    platform::media::WriterProfile loaded;
    try {
        loaded = platform::media::LoadProfileFile(FileName);
    } catch (const platform::media::ProfileFileUnreadable&) {
        throw EAssertionFailed("filehandle = 0");
    } catch (const platform::media::ProfileRejected& rejected) {
        throw EAssertionFailed("LoadProfileByData failed : " + std::to_string(rejected.Code()));
    }
    ApplyProfile(std::move(loaded));
}
