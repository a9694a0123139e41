#pragma once
// How browsers may keep the files under /files/: validators (an entity tag and a modification
// date) on every answer, conditional requests answered 304, and a Cache-Control by audience.
// A file anyone may have (pictures, stylesheets) is kept a while without asking again; one only
// a session may have (pages and pictures made for it, desktop snapshots) is rewritten under
// the same name, so a browser asks every time whether its copy still holds.

#include "web/StaticFiles.h"
#include "web/WebRequest.h"

#include <ctime>
#include <optional>
#include <string>

namespace platform::web {

enum class FileAudience { Anyone, SessionOnly };

// How long a browser keeps what anyone may have before asking again: long enough that pictures
// and stylesheets stay between clicks, short enough that a file changed in the folder reaches
// browsers soon after.
inline constexpr const char* kSharedFileCaching = "max-age=600";

struct FileValidators {
    std::string entityTag;  // quoted, as sent
    // A whole second: sent only once that second has passed, since a date cannot tell apart
    // two versions written within it.
    std::optional<std::time_t> lastModified;
};

FileValidators ValidatorsOf(const StaticFile& file, std::time_t now);

// Does the browser's copy, named by the request's conditions, still hold?
bool IsNotModified(const WebRequest& request, const FileValidators& validators);

void AddCachingHeaders(WebResponse& response, const FileValidators& validators, FileAudience audience);

} // namespace platform::web
