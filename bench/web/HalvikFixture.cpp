#include "HalvikFixture.h"

#include <fstream>

namespace bench {

namespace fs = std::filesystem;

namespace {

// Wraps field definitions and rows into one DATAPACKET document, METADATA first and ROWDATA after
// it. The attribute names in the rows must match the attrname values in the fields.
std::string Packet(const std::string& fields, const std::string& rows) {
    return R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)" +
           fields + R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)" + rows + "</ROWDATA></DATAPACKET>";
}

} // namespace

void WriteCatalogues(const fs::path& folder, int rows) {
    std::string audio, video, image;
    // This is a rough guess at an audio row's size. Only the audio string is reserved; the video
    // and image strings grow as they are appended to.
    audio.reserve(rows * 200);
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        // Artist cycles through 977 values and Album through 4999, so names repeat across rows;
        // for example, rows 1 and 978 both get "Artist 1".
        audio += "<ROW Row_ID=\"" + n + "\" Artist=\"Artist " + std::to_string(i % 977) + "\" Song=\"Song " + n +
                 "\" Album=\"Album " + std::to_string(i % 4999) + "\" Year=\"1999\" Genre=\"Rock\" Length=\"3:30\" FileName=\"song" +
                 n + ".mp3\" FullPath=\"/music/a/song" + n + ".mp3\"/>";
        video += "<ROW Row_ID=\"" + n + "\" Filename=\"clip" + n + ".avi\" Category=\"Cat " + std::to_string(i % 50) +
                 "\" Length=\"1:00\" Fullpath=\"/video/clip" + n + ".avi\"/>";
        image += "<ROW Row_ID=\"" + n + "\" Filename=\"pic" + n + ".jpg\" Filesize=\"1000\" Category=\"Cat " +
                 std::to_string(i % 50) + "\" Fullpath=\"/pictures/pic" + n + ".jpg\"/>";
    }
    // Each catalogue declares Row_ID as an autoincrement, read-only field, and every row also
    // carries its own Row_ID from 1 to rows.
    const std::string id = R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)";
    std::ofstream(folder / "Audio.xml") << Packet(id +
        R"(<FIELD attrname="Artist" fieldtype="string" WIDTH="100"/><FIELD attrname="Song" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Album" fieldtype="string" WIDTH="50"/><FIELD attrname="Year" fieldtype="string" WIDTH="4"/>)"
        R"(<FIELD attrname="Genre" fieldtype="string" WIDTH="20"/><FIELD attrname="Length" fieldtype="string" WIDTH="12"/>)"
        R"(<FIELD attrname="FileName" fieldtype="string" WIDTH="300"/><FIELD attrname="FullPath" fieldtype="string" WIDTH="1300"/>)", audio);
    std::ofstream(folder / "video.xml") << Packet(id +
        R"(<FIELD attrname="Filename" fieldtype="string" WIDTH="300"/><FIELD attrname="Category" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Length" fieldtype="string" WIDTH="10"/><FIELD attrname="Fullpath" fieldtype="string" WIDTH="1300"/>)", video);
    std::ofstream(folder / "image.xml") << Packet(id +
        R"(<FIELD attrname="Filename" fieldtype="string" WIDTH="300"/><FIELD attrname="Filesize" fieldtype="i4"/>)"
        R"(<FIELD attrname="Category" fieldtype="string" WIDTH="100"/><FIELD attrname="Fullpath" fieldtype="string" WIDTH="1300"/>)", image);
}

// User i gets UserID 1001+i, name "user<i>", the same password, and a folder Users/user<i>. The
// rights text goes into every row as raw attribute text and extraRows goes in unchanged after the
// generated rows, so both must already be well-formed row XML.
void WriteAccounts(const fs::path& folder, int users, const std::string& rights, const std::string& extraRows) {
    std::string rows;
    for (int i = 0; i < users; ++i) {
        rows += "<ROW UserID=\"" + std::to_string(1001 + i) + "\" Username=\"user" + std::to_string(i) +
                "\" userpassword=\"pw\" UserActive=\"TRUE\" Port=\"0\" " + rights + "/>";
        fs::create_directories(folder / "Users" / ("user" + std::to_string(i)));
    }
    rows += extraRows;
    std::ofstream(folder / "Users.xml") << Packet(
        R"(<FIELD attrname="UserID" fieldtype="i4"/><FIELD attrname="Username" fieldtype="string" WIDTH="50"/>)"
        R"(<FIELD attrname="userpassword" fieldtype="string" WIDTH="50"/><FIELD attrname="UserActive" fieldtype="boolean"/>)"
        R"(<FIELD attrname="Port" fieldtype="i4"/><FIELD attrname="AudioAccess" fieldtype="boolean"/>)"
        R"(<FIELD attrname="VideoAccess" fieldtype="boolean"/><FIELD attrname="ImageAccess" fieldtype="boolean"/>)"
        R"(<FIELD attrname="TVAccess" fieldtype="boolean"/><FIELD attrname="CameraAccess" fieldtype="boolean"/>)"
        R"(<FIELD attrname="DVDAccess" fieldtype="boolean"/><FIELD attrname="DesktopAccess" fieldtype="boolean"/>)"
        R"(<FIELD attrname="AdminAccess" fieldtype="boolean"/><FIELD attrname="DocAccess" fieldtype="boolean"/>)",
        rows);
    // A single settings row, with Port 0 and logging off.
    std::ofstream(folder / "Server.xml") << Packet(
        R"(<FIELD attrname="Title" fieldtype="string" WIDTH="75"/><FIELD attrname="Port" fieldtype="i4"/>)"
        R"(<FIELD attrname="LogActive" fieldtype="boolean"/>)",
        R"(<ROW Title="Halvik" Port="0" LogActive="FALSE"/>)");
}

// Returns the 32 characters after the marker, or an empty string when the page has no token field.
// If the page ends sooner, substr returns fewer characters.
std::string TokenOf(const std::string& page) {
    static const std::string marker = "name=\"_token\" value=\"";
    const auto at = page.find(marker);
    return at == std::string::npos ? std::string() : page.substr(at + marker.size(), 32);
}

// The settings come from a lambda that is called in place, so web can be built inside the
// initializer list. port keeps whatever StartHttp(0) returns.
HalvikServer::HalvikServer()
    : controller(connections, objects), web(controller, [] {
          platform::web::WebServerSettings settings;
          settings.folders = {AppPaths().FilesPath, AppPaths().TemplatesPath};
          settings.host = "127.0.0.1";
          return settings;
      }()),
      port(web.StartHttp(0)) {}

// The destructor body runs before any member is destroyed, so the server stops while the
// controller it uses still exists.
HalvikServer::~HalvikServer() {
    web.Stop();
}

} // namespace bench
