#pragma once
// Answers for small files anyone may have, made once per version of a file and handed to the
// HTTP library for every connection that asks: a picture or stylesheet fetched on every page
// then costs no read, no copy of its bytes and no list of headers per request. A version is
// named by the answer's own headers (the entity tag holds the file's inode, size and
// modification time), and the dispatcher offers only files settled for a while, so a rewrite,
// which stamps the file anew, is always a new version.

#include "web/WebRequest.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

struct MHD_Response;

namespace platform::web {

class SharedFileAnswers {
public:
    // The library's answer; the last holder lets go of it (connections keep their own hold).
    using Answer = std::shared_ptr<MHD_Response>;
    using Make = MHD_Response* (*)(WebResponse&);

    // The kept answer for the version of the file `response` carries, else one made by `make`
    // (which takes the file from `response`) and kept; null when none can be made.
    Answer Find(WebResponse& response, Make make);

private:
    // How many versions are kept at most; past it the oldest are let go all at once.
    static constexpr std::size_t kMaxAnswers = 64;

    static std::string KeyOf(const WebResponse& response);

    std::mutex mutex_;
    std::unordered_map<std::string, Answer> answers_;
};

} // namespace platform::web
