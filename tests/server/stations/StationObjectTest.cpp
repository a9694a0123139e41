/*
 * Tests for the station object: how it counts client connects and disconnects, builds a plain or
 * custom writer, and chooses a system or custom profile from the current file, an audio-only item
 * or the station's own settings. Most tests build a station with MakeStation, then call
 * CreateWriter before any profile call, since without a writer those calls return E_FAIL. The
 * network tests then set a loopback bind address and call Activate, RegisterClientAccess and a
 * test client speaking the streaming protocol. With those they check the access list, the user
 * limit, profile changes reaching a connected player, and a port retried once another stream frees
 * it.
 */
#include "StationObject.h"

#include "AppLog.h"

#include "CustomProfileTexts.h"

#include "server/core/CoreTestSupport.h"
#include "MmshTestClient.h"
#include "WriterTestSupport.h"
#include "files/AtomicFile.h"

#include <regex>
#include <thread>

using namespace std::chrono_literals;
using testsupport::MmshTestClient;

namespace {

using stationtest::kAudioProfile;
using stationtest::kRejectedProfile;
using stationtest::kVideoProfile;

class StationObjectTest : public coretest::ProgramFolderTest {
protected:
    // Every station gets a profile for a user named nobody. Custom picks which of the two writers
    // CreateWriter builds.
    std::unique_ptr<TStationObject> MakeStation(bool custom = false) {
        auto station = std::make_unique<TStationObject>();
        station->FProfile = std::make_unique<TUserProfile>("nobody");
        station->FUseCustomProfile = custom;
        return station;
    }
};

// Polls a condition up to 500 times at 10 ms apart, so it gives up after about 5 seconds. It
// returns at the first true result.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

} // namespace

// A connect adds one and a disconnect takes one away, so one connect and two disconnects leave -1.
// The count is never clamped at zero.
TEST_F(StationObjectTest, ConnectThenTwoDisconnectsCountsMinusOne) {
    TStationObject station;
    EXPECT_EQ(station.OnStatus(WMT_CLIENT_CONNECT_EX, 0), 0);
    station.OnStatus(WMT_CLIENT_DISCONNECT_EX, 0);
    station.OnStatus(WMT_CLIENT_DISCONNECT_EX, 0);
    // The status code after these two is not one the count reacts to, so it must leave the count
    // alone as well.
    station.OnStatus(WMT_CLIENT_CONNECT_EX, E_FAIL); // failed statuses count nothing
    station.OnStatus(36, 0);
    EXPECT_EQ(station.FClientCount, -1);
}

TEST_F(StationObjectTest, CreateWriterNamesItAndTakesPortAndLimit) {
    // Only one writer exists at a time: the custom flag fills FCustomWriter and leaves FWriter
    // null, and the plain case does the reverse. ActiveWriter returns whichever one was built.
    for (bool custom : {false, true}) {
        auto station = MakeStation(custom);
        station->Port = 8081;
        station->MaxUsers = 3;
        station->CreateWriter();
        auto* writer = station->ActiveWriter();
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(custom, station->FCustomWriter != nullptr);
        EXPECT_EQ(custom, station->FWriter == nullptr);
        // A custom writer's name carries an extra C after ASF. Both names end in three capital
        // letters.
        EXPECT_TRUE(std::regex_match(writer->Name(), std::regex(custom ? "ASFC[A-Z]{3}" : "ASF[A-Z]{3}")))
            << writer->Name();
        EXPECT_EQ(writer->Port, 8081u);
        EXPECT_EQ(writer->MaxUsers, 3u);
    }
}

// The audio-only wav and the avi with video are expected to land on two different system profiles,
// index 19 and index 13. The profile follows the streams the probe finds, not the file's name.
TEST_F(StationObjectTest, FileProfileFollowsStreamsOfTheFile) {
    const auto wav = Folder() / "tone.wav";
    const auto avi = Folder() / "clip.avi";
    ASSERT_TRUE(testsupport::MakeTestMedia(wav, 1, false));
    ASSERT_TRUE(testsupport::MakeTestMedia(avi, 1, true));
    auto station = MakeStation();
    station->FProfile->AudioProfile = "64k Stereo Audio";
    station->FProfile->VideoProfile = "350k PAL Video";
    station->CreateWriter();
    station->FCurrentFile = wav.string();
    EXPECT_EQ(station->ApplyFileProfile(), S_OK);
    EXPECT_EQ(station->FWriter->Profile(), platform::media::SystemProfile(19));
    station->FCurrentFile = avi.string();
    EXPECT_EQ(station->ApplyFileProfile(), S_OK);
    EXPECT_EQ(station->FWriter->Profile(), platform::media::SystemProfile(13));
}

// A CD track has no file the probe could open; the item is known to carry sound only.
TEST_F(StationObjectTest, AudioOnlyItemSwitchesAVideoProfileWriterToTheAudioProfile) {
    const std::string track = "D:\\Track02.cda";
    {
        auto station = MakeStation();
        station->FProfile->AudioProfile = "64k Stereo Audio";
        station->FProfile->VideoProfile = "350k PAL Video";
        station->CreateWriter();
        // The writer is first put on the video profile, so the call has to switch it rather than
        // leave it as it was.
        station->FWriter->SetProfileIndex(13);
        station->FCurrentFile = track;
        EXPECT_EQ(station->ApplyAudioOnlyProfile(), S_OK);
        EXPECT_EQ(station->FWriter->Profile(), platform::media::SystemProfile(19));
        EXPECT_EQ(station->FCurrentFile, track);  // not probed, so not dropped either
    }
    {
        auto station = MakeStation(true);
        station->FProfile->CustomAudProfile = Write("radio.prx", kAudioProfile).string();
        station->FProfile->CustomVidProfile = Write("clip.prx", kVideoProfile).string();
        station->CreateWriter();
        // The custom writer starts on the video profile's file, so the expected change to the
        // audio file's name proves the switch happened.
        station->FCustomWriter->LoadProfileFromFile(station->FProfile->CustomVidProfile);
        ASSERT_EQ(station->FCustomWriter->Profile().name, "Clip 300");
        station->FCurrentFile = track;
        EXPECT_EQ(station->ApplyAudioOnlyProfile(), S_OK);
        EXPECT_EQ(station->FCustomWriter->Profile().name, "Radio 48");
        EXPECT_EQ(station->FCurrentFile, track);
    }
    // A station that never called CreateWriter has no writer to switch, so the call fails.
    TStationObject withoutWriter;
    withoutWriter.FProfile = std::make_unique<TUserProfile>("nobody");
    EXPECT_EQ(withoutWriter.ApplyAudioOnlyProfile(), E_FAIL);
}

// A custom profile named in another letter case is the same file: the writer that the name
// switched on must also load it.
TEST_F(StationObjectTest, CustomProfileNamedInAnotherCaseIsLoaded) {
    auto station = MakeStation(true);
    Write("Radio.prx", kAudioProfile);
    station->FProfile->CustomAudProfile = (Folder() / "RADIO.PRX").string();
    // The lookup matches a file whose name differs only in letter case. It answers false for a
    // missing file and for an empty name.
    ASSERT_TRUE(ExistingProfileFile(station->FProfile->CustomAudProfile));
    EXPECT_FALSE(ExistingProfileFile((Folder() / "none.prx").string()));
    EXPECT_FALSE(ExistingProfileFile(""));
    station->CreateWriter();
    station->FCurrentFile = "D:\\Track01.cda";
    EXPECT_EQ(station->ApplyAudioOnlyProfile(), S_OK);
    EXPECT_EQ(station->FCustomWriter->Profile().name, "Radio 48");
}

// The probe cannot open a missing file, so ApplyFileProfile empties FCurrentFile but still returns
// S_OK. The writer keeps the profile it had.
TEST_F(StationObjectTest, FileTheProbeCannotFindIsDroppedAndProfileStays) {
    auto station = MakeStation();
    station->CreateWriter();
    station->FWriter->SetProfileIndex(19);
    station->FCurrentFile = (Folder() / "missing.mp3").string();
    EXPECT_EQ(station->ApplyFileProfile(), S_OK);
    EXPECT_TRUE(station->FCurrentFile.empty());
    EXPECT_EQ(station->FWriter->Profile(), platform::media::SystemProfile(19));
}

TEST_F(StationObjectTest, CustomProfilesLoadAndRejectedOnesFail) {
    const auto wav = Folder() / "tone.wav";
    ASSERT_TRUE(testsupport::MakeTestMedia(wav, 1, false));
    auto station = MakeStation(true);
    station->FProfile->CustomAudProfile = Write("radio.prx", kAudioProfile).string();
    station->FProfile->CustomVidProfile = Write("wma9.prx", kRejectedProfile).string();
    station->CreateWriter();
    station->FCurrentFile = wav.string();
    // A wav has no video, so only the audio custom profile is loaded, and its name and audio
    // settings must come through as written in kAudioProfile.
    ASSERT_EQ(station->ApplyFileProfile(), S_OK);
    const auto loaded = station->FCustomWriter->Profile();
    EXPECT_EQ(loaded.name, "Radio 48");
    EXPECT_EQ(loaded.audio, (platform::media::AudioSettings{48000, 22050, 1}));

    station->CustomProfile = station->FProfile->CustomVidProfile;
    // ApplyStationProfile loads the station's CustomProfile, here the rejected file. It fails, and
    // the profile loaded before must stay in place unchanged.
    EXPECT_EQ(station->ApplyStationProfile(), E_FAIL);
    EXPECT_EQ(station->FCustomWriter->Profile(), loaded);
}

// Both failures surface as EAssertionFailed. A file that cannot be opened gives the filehandle
// message, and data the loader refuses gives a message carrying the loader's result code.
TEST_F(StationObjectTest, LoadProfileFromFileRaisesTheDocumentedErrors) {
    TASFWriter2 writer("ASFCXYZ");
    try {
        writer.LoadProfileFromFile(Folder() / "missing.prx");
        FAIL();
    } catch (const EAssertionFailed& error) {
        EXPECT_STREQ(error.what(), "filehandle = 0");
    }
    try {
        writer.LoadProfileFromFile(Write("bad.prx", kRejectedProfile));
        FAIL();
    } catch (const EAssertionFailed& error) {
        EXPECT_STREQ(error.what(), "LoadProfileByData failed : -2147024809");
    }
}

TEST_F(StationObjectTest, StationProfileOfCaptureStationUsesProfileID) {
    auto station = MakeStation();
    // A station without a custom profile takes its profile by the name in ProfileID.
    station->ProfileID = "350k PAL Video";
    station->CreateWriter();
    EXPECT_EQ(station->ApplyStationProfile(), S_OK);
    EXPECT_EQ(station->FWriter->Profile(), platform::media::SystemProfile(13));
    TStationObject withoutWriter;
    EXPECT_EQ(withoutWriter.ApplyStationProfile(), E_FAIL);
}

TEST_F(StationObjectTest, SinkCountsPlayersAndAppliesAccessList) {
    platform::files::WriteFileAtomic(
        Folder() / "IPMan.xml",
        R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="IP" fieldtype="string" WIDTH="30"/><FIELD attrname="Access" fieldtype="string" WIDTH="10"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW IP="127.0.0.2" Access="Block"/></ROWDATA></DATAPACKET>)");
    auto station = MakeStation();
    station->Port = testsupport::FreeLoopbackPort();
    // One user at most, so once the allowed player is counted, the next one must be turned away
    // with 503.
    station->MaxUsers = 1;
    station->CreateWriter();
    station->FWriter->BindAddress = "127.0.0.1";
    station->FWriter->SetProfileIndex(21);
    station->FWriter->Activate();
    // The access check and the client count only apply once the station is registered with the
    // running writer.
    RegisterClientAccess(*station);
    const auto port = static_cast<unsigned short>(station->Port);
    {
        // The blocked address only sees its connection closed, and it is never counted, so the
        // allowed player that follows still gets the single place.
        MmshTestClient refused(port, "127.0.0.2");
        refused.Send(testsupport::PlayRequest());
        EXPECT_TRUE(refused.WaitForClose(3s));
        MmshTestClient player(port, "127.0.0.1");
        player.Send(testsupport::PlayRequest());
        EXPECT_NE(player.ReadHead().find("200 OK"), std::string::npos);
        ASSERT_TRUE(player.ReadChunk());
        // The count is updated on the writer's side after data has flowed, so the test polls for
        // it instead of reading it once.
        EXPECT_TRUE(Eventually([&] { return station->FClientCount == 1; }));
        MmshTestClient second(port);
        second.Send(testsupport::PlayRequest());
        // The status line must begin the head, which is why rfind searches from position 0.
        EXPECT_EQ(second.ReadHead().rfind("HTTP/1.0 503", 0), 0u);
    }
    // Leaving the block destroys all three clients, and their disconnects must bring the count
    // back to zero.
    EXPECT_TRUE(Eventually([&] { return station->FClientCount == 0; }));
}

TEST_F(StationObjectTest, ProfileChangeGivesPlayersChangeAndNewHeader) {
    auto station = MakeStation();
    station->Port = testsupport::FreeLoopbackPort();
    station->MaxUsers = 5;
    station->CreateWriter();
    station->FWriter->BindAddress = "127.0.0.1";
    station->FWriter->SetProfileIndex(21);
    station->FWriter->Activate();
    RegisterClientAccess(*station);
    MmshTestClient player(static_cast<unsigned short>(station->Port));
    player.Send(testsupport::PlayRequest());
    player.ReadHead();
    // The first chunk is kept so its payload can be compared with the header sent after the
    // change.
    const auto first = player.ReadChunk();
    ASSERT_TRUE(first);
    station->FWriter->SetProfileIndex(19); // same profile again would keep the stream
    for (;;) {
        const auto chunk = player.ReadChunk();
        ASSERT_TRUE(chunk) << "no stream change arrived";
        // The player must see the 0x4324 chunk, which the test takes as the stream change. Only
        // 0x4424 chunks may come before it, and anything else fails the test.
        if (chunk->type == 0x4324)
            break;
        ASSERT_EQ(chunk->type, 0x4424);
    }
    const auto second = player.ReadChunk();
    ASSERT_TRUE(second);
    // Right after the change a 0x4824 chunk must arrive, the same type the port test below takes
    // as the station's header. Its payload must differ from the first one, since the profile
    // changed.
    EXPECT_EQ(second->type, 0x4824);
    EXPECT_NE(second->payload, first->payload);
    // The player stays connected through the change and is still counted once.
    EXPECT_EQ(station->FClientCount, 1);
}

// A port still held (by a stream on its way out) is logged and tried again: the station's
// players get its stream once the port is free.
TEST_F(StationObjectTest, PortInUseIsLoggedAndTakenOnceFree) {
    // The log is installed globally so the writer's messages about the port land in rows the test
    // can search.
    auto log = std::make_shared<AppLog>(Folder() / "Applog.xml", true, 0);
    InstallAppLog(log);
    const auto logged = [&](const std::string& text) {
        for (const auto& row : log->Rows())
            if (row.Message.find(text) != std::string::npos)
                return true;
        return false;
    };
    auto first = MakeStation();
    first->Port = testsupport::FreeLoopbackPort();
    first->MaxUsers = 5;
    first->CreateWriter();
    first->FWriter->BindAddress = "127.0.0.1";
    first->FWriter->Activate();
    ASSERT_NE(first->FWriter->NetworkSink(), nullptr);
    auto second = MakeStation();
    second->Port = first->Port;
    second->MaxUsers = 5;
    second->CreateWriter();
    second->FWriter->BindAddress = "127.0.0.1";
    // Binding a port that is already taken must not throw. The writer still turns active and has a
    // sink, and only the port stays closed.
    EXPECT_NO_THROW(second->FWriter->Activate());
    EXPECT_TRUE(second->FWriter->Active());
    ASSERT_NE(second->FWriter->NetworkSink(), nullptr);
    EXPECT_FALSE(second->FWriter->NetworkSink()->PortOpen());
    const std::string port = std::to_string(first->Port);
    EXPECT_TRUE(logged("Stream port " + port + " cannot be opened")) << "the held port was not logged";

    first.reset(); // the old stream goes, and with it its hold on the port
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Waits up to 3 seconds, checking every 20 ms, for the sink to take the port on its own.
    while (!second->FWriter->NetworkSink()->PortOpen() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(second->FWriter->NetworkSink()->PortOpen()) << "the port was not tried again";
    EXPECT_TRUE(logged("Stream port " + port + " is open"));
    testsupport::MmshTestClient player(static_cast<unsigned short>(second->Port));
    player.Send(testsupport::PlayRequest());
    EXPECT_NE(player.ReadHead().find("200 OK"), std::string::npos);
    const auto header = player.ReadChunk();
    EXPECT_TRUE(header && header->type == 0x4824) << "the station's header did not come";
    // The station is destroyed while the log is still installed, and only then is the log removed.
    second.reset();
    InstallAppLog(nullptr);
}

TEST_F(StationObjectTest, NoPortOrNoLimitMeansNoSink) {
    // Two cases: port 0 with 5 users, and a free port with 0 users. Either one means the writer
    // builds no network sink.
    for (auto [port, users] : {std::pair<std::uint32_t, std::uint32_t>{0, 5}, {testsupport::FreeLoopbackPort(), 0}}) {
        auto station = MakeStation();
        station->Port = port;
        station->MaxUsers = users;
        station->CreateWriter();
        station->FWriter->Activate();
        EXPECT_EQ(station->FWriter->NetworkSink(), nullptr);
        RegisterClientAccess(*station); // nothing to register, no crash
        if (port != 0) {
            // Nothing listens on the port, so the test client's connect fails and it throws.
            EXPECT_THROW(MmshTestClient client(static_cast<unsigned short>(port)), std::runtime_error);
        }
    }
}
