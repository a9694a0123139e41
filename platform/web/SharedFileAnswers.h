#pragma once
// Answers for small files anyone may have, made once per version of a file and sent to every
// connection that asks: a picture or stylesheet fetched on every page then costs no read, no
// copy of its bytes and no header lines made per request. A version is named by the answer's
// own headers (the entity tag holds the file's inode, size and modification time), and the
// dispatcher offers only files settled for a while, so a rewrite, which stamps the file anew,
// is always a new version.

#include "web/HttpConnection.h"
#include "web/WebRequest.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::web {

class SharedFileAnswers {
public:
    using Answer = std::shared_ptr<const KeptAnswer>;

    // With `withBodies` the answers keep the files' bytes too (TLS must encrypt them for each
    // connection); without, only their head lines (plain HTTP sends a file from the page cache).
    explicit SharedFileAnswers(bool withBodies) : withBodies_(withBodies) {}

    // The kept answer for the version of the file `response` carries, else one made from it and
    // kept; null when the file cannot be read whole (`response` still holds it then).
    Answer Find(const WebResponse& response);

private:
    // How many versions are kept at most; past it the oldest are let go all at once.
    static constexpr std::size_t kMaxAnswers = 64;

    static std::string KeyOf(const WebResponse& response);

    bool withBodies_;
    std::mutex mutex_;
    std::unordered_map<std::string, Answer> answers_;
};

} // namespace platform::web
