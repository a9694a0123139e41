// The embedded templates come out byte for byte at the sizes the stored files have always had.
#include "resources/EmbeddedResource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Resources are looked up with the type "File". A missing one gives an empty string, so a size
// check fails with 0 and does not crash. Building the string from a pointer and a size keeps any
// NUL bytes.
std::string Resource(const char* name) {
    const auto bytes = platform::resources::FindProgramResource("File", name);
    if (!bytes)
        return {};
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// Two spaces separate the XML declaration from the DATAPACKET tag, and the checks compare bytes
// exactly, so that spacing must stay.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">";

} // namespace

TEST(Templates, SizesAreExact) {
    const std::pair<const char*, std::size_t> sizes[] = {
        {"MAININI", 192}, {"AUDIO", 687},      {"VIDEO", 471},  {"IMAGE", 458},
        {"DEVICEFILE", 1441}, {"SERVERFILE", 870}, {"IPMAN", 253},
    };
    // The sizes are exact byte counts, so any change to a template, even one line ending, fails
    // here.
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(Resource(name).size(), size) << name;
}

TEST(Templates, MainIniHoldsItsLinesWithCrLf) {
    // Every line ends in CRLF, and the empty lines after "first=0" are part of the expected bytes.
    EXPECT_EQ(Resource("MAININI"),
              "[AudioFolders]\r\nC:\\Sounds=\r\nC:\\Sounds2=\r\n\r\n[MAIN]\r\nfirst=0\r\n\r\n\r\n"
              "[ImageFileTypes]\r\nJPG=\r\nJPEG=\r\nBMP=\r\nGIF=\r\nPNG=\r\n"
              "[AudioFileTypes]\r\nMP3=\r\nWAV=\r\nMID=\r\n"
              "[VideoFileTypes]\r\nMPG=\r\nMPEG=\r\nAVI=\r\nWMV=\r\n");
}

TEST(Templates, DatapacketsAreOneLineWithoutTrailingNewline) {
    for (const char* name : {"AUDIO", "VIDEO", "IMAGE", "DEVICEFILE", "SERVERFILE", "IPMAN"}) {
        const auto text = Resource(name);
        EXPECT_TRUE(text.starts_with(kDeclaration)) << name;
        EXPECT_TRUE(text.ends_with("</DATAPACKET>")) << name;
        // A datapacket must hold no '\n' at all, not even a final one.
        EXPECT_EQ(text.find('\n'), std::string::npos) << name;
    }
}

TEST(Templates, AudioCatalogueDeclaresItsColumns) {
    EXPECT_EQ(Resource("AUDIO"),
              std::string(kDeclaration) +
                  "<METADATA><FIELDS>"
                  "<FIELD attrname=\"Row_ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
                  "<FIELD attrname=\"Artist\" fieldtype=\"string\" WIDTH=\"100\"/>"
                  "<FIELD attrname=\"Song\" fieldtype=\"string\" WIDTH=\"100\"/>"
                  "<FIELD attrname=\"Album\" fieldtype=\"string\" WIDTH=\"50\"/>"
                  "<FIELD attrname=\"Year\" fieldtype=\"string\" WIDTH=\"4\"/>"
                  "<FIELD attrname=\"Genre\" fieldtype=\"string\" WIDTH=\"20\"/>"
                  "<FIELD attrname=\"Length\" fieldtype=\"string\" WIDTH=\"12\"/>"
                  "<FIELD attrname=\"FileName\" fieldtype=\"string\" WIDTH=\"300\"/>"
                  "<FIELD attrname=\"FullPath\" fieldtype=\"string\" WIDTH=\"1300\"/>"
                  "</FIELDS><PARAMS AUTOINCVALUE=\"1\"/></METADATA><ROWDATA></ROWDATA></DATAPACKET>");
}

TEST(Templates, ServerFileCarriesItsOneRow) {
    const auto text = Resource("SERVERFILE");
    EXPECT_NE(text.find("<PARAMS/>"), std::string::npos);
    EXPECT_NE(text.find("<ROW Title=\"Halvik\" ServerURL=\"\" Port=\"8888\" SSLPort=\"443\" "
                        "LogOutFile=\"logout1.htm\" AccessDeniedFile=\"Error: IP address not "
                        "configured for access\" MaxLogEntries=\"1000\" LogActive=\"TRUE\"/>"),
              std::string::npos);
    // The server row must carry none of these two attributes.
    EXPECT_EQ(text.find("SessionTimeout=\""), std::string::npos);
    EXPECT_EQ(text.find("SessionTimeOutFile=\""), std::string::npos);
}

TEST(Templates, DeviceFileStartsIdsAt49AndIpmanHasTwoColumns) {
    const auto device = Resource("DEVICEFILE");
    // The device table starts its automatic IDs at 49 while holding no rows.
    EXPECT_NE(device.find("<PARAMS AUTOINCVALUE=\"49\"/>"), std::string::npos);
    EXPECT_NE(device.find("<ROWDATA></ROWDATA>"), std::string::npos);
    const auto ipman = Resource("IPMAN");
    // The IPMAN fields must be followed directly by a <PARAMS/> that has no AUTOINCVALUE.
    EXPECT_NE(ipman.find("<FIELD attrname=\"IP\" fieldtype=\"string\" WIDTH=\"30\"/>"
                         "<FIELD attrname=\"Access\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS>"
                         "<PARAMS/>"),
              std::string::npos);
}
