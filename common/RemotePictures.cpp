/*
 * Holds the two built-in layouts and the 32 key pictures as constant tables, and writes their
 * pictures into an images folder through ExportResource, which leaves a file already there
 * untouched. The accessors return references to the same static objects on every call, so those
 * references stay valid for the whole run of the program.
 */
#include "RemotePictures.h"

#include "ResourceExport.h"

namespace {

constexpr BuiltInRemote kPluginRemote{"PLUGIN", "imgMediumBlue", "MediumBlue.gif", "Plugin"};
constexpr BuiltInRemote kTunerRemote{"TVTUNER", "imgMediumBlack", "MediumBlack.gif", "TV Tuner Card"};

// Resource names and file names differ in places, e.g. "GUIDE5" is written as "guide_5.gif"; the
// order here is the order of writing.
constexpr std::array<KeyPicture, 32> kKeyPictures{{
    {"power4", "power4.gif"},
    {"chanbp", "chanbp.gif"},
    {"chanbm", "chanbm.gif"},
    {"volminus", "volminus.gif"},
    {"volplus", "volplus.gif"},
    {"chb_0", "chb_0.gif"},
    {"chb_1", "chb_1.gif"},
    {"chb_2", "chb_2.gif"},
    {"chb_3", "chb_3.gif"},
    {"chb_4", "chb_4.gif"},
    {"chb_5", "chb_5.gif"},
    {"chb_6", "chb_6.gif"},
    {"chb_7", "chb_7.gif"},
    {"chb_8", "chb_8.gif"},
    {"chb_9", "chb_9.gif"},
    {"preseti2", "preseti2.gif"},
    {"TV_CBL_SAT_1", "TV_CBL_SAT_1.gif"},
    {"TV_CBL_SAT_2", "TV_CBL_SAT_2.gif"},
    {"TV_CBL_SAT_3", "TV_CBL_SAT_3.gif"},
    {"TV_CBL_SAT_4", "TV_CBL_SAT_4.gif"},
    {"CHANGE5", "change5.gif"},
    {"GUIDE5", "guide_5.gif"},
    {"priorc", "priorc.gif"},
    {"nextc", "nextc.gif"},
    {"prebb_1", "prebb_1.gif"},
    {"prebb_2", "prebb_2.gif"},
    {"prebb_3", "prebb_3.gif"},
    {"preb_1", "preb_1.gif"},
    {"preb_2", "preb_2.gif"},
    {"preb_3", "preb_3.gif"},
    {"preb_4", "preb_4.gif"},
    {"preb_5", "preb_5.gif"},
}};

// The export itself leaves an existing file of the target name alone.
void ExportIfMissing(std::string_view name, std::string_view type, const std::string& target) {
    // The result is dropped, because ExportResource always returns true.
    ExportResource(std::string(name), std::string(type), target);
}

} // namespace

const BuiltInRemote& PluginBuiltInRemote() noexcept { return kPluginRemote; }
const BuiltInRemote& TunerBuiltInRemote() noexcept { return kTunerRemote; }
const std::array<KeyPicture, 32>& KeyPictures() noexcept { return kKeyPictures; }

void ExportButtonImages(const std::string& imagesFolder) {
    for (const KeyPicture& picture : kKeyPictures)
        ExportIfMissing(picture.resourceName, "Buttons", imagesFolder + std::string(picture.fileName));
}

void ExportRemoteBackground(const BuiltInRemote& remote, const std::string& imagesFolder) {
    ExportIfMissing(remote.background, "Rembg", imagesFolder + std::string(remote.backgroundFile));
}

void ExportDefaultItemPicture(const std::string& imagesFolder) {
    // The "bbutton" resource is written under kDefaultItemPicture, "button.bmp".
    ExportIfMissing("bbutton", "Buttons", imagesFolder + std::string(kDefaultItemPicture));
}
