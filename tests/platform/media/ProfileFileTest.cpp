#include "media/ProfileFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::media;

namespace {

const std::string kAudioProfile = R"(<profile version="589824" storageformat="1" name="Radio 64" description="">
  <streamconfig majortype="{73647561-0000-0010-8000-00AA00389B71}" streamnumber="1" streamname="Audio Stream" inputname="Audio409" bitrate="64040" bufferwindow="-1">
    <wmmediatype subtype="{00000161-0000-0010-8000-00AA00389B71}" bfixedsizesamples="1" btemporalcompression="0" lsamplesize="2973">
      <waveformatex wFormatTag="353" nChannels="2" nSamplesPerSec="44100" nAvgBytesPerSec="8005" nBlockAlign="2973" wBitsPerSample="16" codecdata="008800000F0000000000"/>
    </wmmediatype>
  </streamconfig>
</profile>)";

std::string VideoStream(int number, int bitRate, int width, int height, const char* compression) {
    return R"(<streamconfig majortype="{73646976-0000-0010-8000-00AA00389B71}" streamnumber=")" +
           std::to_string(number) + R"(" bitrate=")" + std::to_string(bitRate) + R"(">
    <videomediaprops maxkeyframespacing="80000000" quality="75"/>
    <wmmediatype subtype="{32564D57-0000-0010-8000-00AA00389B71}" bfixedsizesamples="0" btemporalcompression="1">
      <videoinfoheader dwbitrate=")" + std::to_string(bitRate) + R"(" dwbiterrorrate="0" avgtimeperframe="333667">
        <rcsource left="0" top="0" right=")" + std::to_string(width) + R"(" bottom=")" + std::to_string(height) + R"("/>
        <bitmapinfoheader biwidth=")" + std::to_string(width) + R"(" biheight=")" + std::to_string(height) +
           R"(" biplanes="1" bibitcount="24" bicompression=")" + compression + R"("/>
      </videoinfoheader>
    </wmmediatype>
  </streamconfig>)";
}

std::string ToUtf16Le(const std::string& text, bool byteOrderMark) {
    std::string bytes = byteOrderMark ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

} // namespace

TEST(ProfileFileTest, ReadsAudioProfileInEveryEncoding) {
    testsupport::TempFolder folder;
    for (const auto& bytes : {ToUtf16Le(kAudioProfile, true), ToUtf16Le(kAudioProfile, false), kAudioProfile}) {
        const auto file = folder.Write("radio.prx", bytes);
        const auto profile = LoadProfileFile(file);
        EXPECT_EQ(profile.name, "Radio 64");
        ASSERT_TRUE(profile.audio);
        EXPECT_EQ(*profile.audio, (AudioSettings{64040, 44100, 2}));
        EXPECT_FALSE(profile.video);
    }
}

TEST(ProfileFileTest, MultipleRateVideoProfileUsesHighestRate) {
    const auto text = R"(<profile name="MBR">)" + VideoStream(1, 100000, 176, 144, "WMV2") +
                      VideoStream(2, 300000, 320, 240, "WMV2") + "</profile>";
    const auto profile = ParseProfile(ToUtf16Le(text, true));
    ASSERT_TRUE(profile.video);
    EXPECT_EQ(profile.video->bitRate, 300000);
    EXPECT_EQ(profile.video->width, 320);
    EXPECT_EQ(profile.video->height, 240);
    EXPECT_EQ(profile.video->frameRateNum, 10000000 / 1); // kept exact: 10^7 / 333667
    EXPECT_EQ(profile.video->frameRateDen, 333667);
    EXPECT_FALSE(profile.audio);
}

TEST(ProfileFileTest, LowAudioRateIsRaisedToEncoderLimit) {
    auto text = kAudioProfile;
    text.replace(text.find("64040"), 5, "16000");
    const auto profile = ParseProfile(text);
    EXPECT_EQ(profile.audio->bitRate, kLowestAudioBitRate);
}

TEST(ProfileFileTest, RefusesWhatCannotBeEncoded) {
    auto wma9 = kAudioProfile;
    wma9.replace(wma9.find("\"353\""), 5, "\"354\"");
    const std::string cases[] = {
        wma9,
        "<profile name=\"v\">" + VideoStream(1, 300000, 320, 240, "WMV3") + "</profile>",
        "<profile name=\"empty\"></profile>",
        "<profile name=\"broken\"><streamconfig",
        "not xml at all",
    };
    for (const auto& text : cases) {
        try {
            ParseProfile(text);
            ADD_FAILURE() << "accepted: " << text.substr(0, 60);
        } catch (const ProfileRejected& rejected) {
            EXPECT_EQ(rejected.Code(), kProfileRejectedCode);
        }
    }
}

TEST(ProfileFileTest, MissingOrUnreadableFileIsNotRejectedButUnreadable) {
    testsupport::TempFolder folder;
    EXPECT_THROW(LoadProfileFile(folder / "missing.prx"), ProfileFileUnreadable);
    EXPECT_THROW(LoadProfileFile(folder.path()), ProfileFileUnreadable); // a folder
}
