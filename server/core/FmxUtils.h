#pragma once
// Copies files into the served folder: pictures of the image library, remote-control pictures,
// the sign-out page.

#include <stdexcept>
#include <string>

// File attributes, as the pages test them.
enum TFileAttr : unsigned {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faDirectory = 0x10,
};

class EFOpenError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class EFCreateError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class EInOutError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True when the file's attributes hold every bit of `mask`; a missing file has none, so the
// result is then true only for an empty mask.
bool HasAttr(const std::string& fileName, unsigned mask);

// Copies `source` byte for byte to `destination`, a file name or an existing folder that takes
// the file under its own name. Raises EFOpenError "Cannot open file %s" (source),
// EFCreateError "Cannot create file %s" (destination), and EInOutError "Cannot read file %s" or
// "Cannot write file %s" when the copy fails half-way; the partial destination is then removed.
void CopyFile(const std::string& source, const std::string& destination);
