/*
 * Lists the audio tracks of the disc in a CD drive. It opens the device without waiting for media
 * and reads the table-of-contents header for the first and last track numbers. It then queries
 * each track's entry and keeps the tracks whose control bits do not mark data.
 */
#include "capture/CdToc.h"

#include "files/FileDescriptor.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::capture {

namespace {

// Reads errno while building the message, so it must be called straight after the failing call,
// before anything else can change errno.
[[noreturn]] void ThrowSystemError(const std::string& what, const std::filesystem::path& device) {
    throw std::runtime_error(what + " " + device.string() + ": " + std::strerror(errno));
}

} // namespace

std::vector<int> ReadAudioTracks(const std::filesystem::path& device) {
    // O_NONBLOCK: an empty or open tray must not make the open wait for a disc.
    files::FileDescriptor drive(::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!drive.valid())
        ThrowSystemError("cannot open", device);
    cdrom_tochdr header{};
    if (::ioctl(drive.get(), CDROMREADTOCHDR, &header) != 0)
        ThrowSystemError("cannot read the table of contents of", device);
    std::vector<int> tracks;
    // Track numbers run from first to last inclusive: a header of 1 and 12 makes twelve entry
    // queries.
    for (int track = header.cdth_trk0; track <= header.cdth_trk1; ++track) {
        cdrom_tocentry entry{};
        entry.cdte_track = static_cast<__u8>(track);
        entry.cdte_format = CDROM_MSF;
        if (::ioctl(drive.get(), CDROMREADTOCENTRY, &entry) != 0)
            ThrowSystemError("cannot read a track entry of", device);
        if ((entry.cdte_ctrl & CDROM_DATA_TRACK) == 0)
            tracks.push_back(track);
    }
    return tracks;
}

} // namespace platform::capture
