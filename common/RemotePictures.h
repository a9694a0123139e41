#pragma once
// The built-in remote-control layouts and the pictures that come with them, carried as
// resources of the programs and written into Remotes/images/ when missing there.

#include <array>
#include <string>
#include <string_view>

// One of the two built-in layouts from which new layouts are made.
struct BuiltInRemote {
    std::string_view resourceName;   // item table, resource type "file"
    std::string_view background;     // "Rembg" resource
    std::string_view backgroundFile; // the file written into Remotes/images/
    std::string_view remoteType;     // the layout's TVTunerType
};

const BuiltInRemote& PluginBuiltInRemote() noexcept;
const BuiltInRemote& TunerBuiltInRemote() noexcept;

struct KeyPicture {
    std::string_view resourceName; // "Buttons" resource
    std::string_view fileName;     // written under this name
};

// The 32 key pictures in the order in which they are written.
const std::array<KeyPicture, 32>& KeyPictures() noexcept;

// The picture of a newly added "Image" item: "button.bmp", from "Buttons" "bbutton".
inline constexpr std::string_view kDefaultItemPicture = "button.bmp";

// Each writes its picture into `imagesFolder` (with a trailing "/") unless a file of that name
// is there already. A file that cannot be written throws std::system_error.
void ExportButtonImages(const std::string& imagesFolder);
void ExportRemoteBackground(const BuiltInRemote& remote, const std::string& imagesFolder);
void ExportDefaultItemPicture(const std::string& imagesFolder);
