#include "web/SharedFileAnswers.h"

#include <microhttpd.h>

namespace platform::web {

std::string SharedFileAnswers::KeyOf(const WebResponse& response) {
    std::string key = std::to_string(response.fileSize);
    key += '\n';
    key += response.contentType;
    for (const auto& [name, value] : response.headers) {
        key += '\n';
        key += name;
        key += ": ";
        key += value;
    }
    return key;
}

SharedFileAnswers::Answer SharedFileAnswers::Find(WebResponse& response, Make make) {
    std::string key = KeyOf(response);
    {
        std::lock_guard lock(mutex_);
        if (const auto found = answers_.find(key); found != answers_.end())
            return found->second;
    }
    MHD_Response* made = make(response);
    if (made == nullptr)
        return nullptr;
    Answer answer(made, [](MHD_Response* answer) { MHD_destroy_response(answer); });
    std::lock_guard lock(mutex_);
    if (answers_.size() >= kMaxAnswers)
        answers_.clear();
    // Another connection may have made the same meanwhile: either serves.
    answers_.emplace(std::move(key), answer);
    return answer;
}

} // namespace platform::web
