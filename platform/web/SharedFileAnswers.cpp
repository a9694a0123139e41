/*
 * Keeps one made answer per file version, named by the response's size, content type and headers;
 * Find reuses a kept answer or makes one outside the lock and stores it.
 */
#include "web/SharedFileAnswers.h"

#include "web/HttpAnswer.h"

namespace platform::web {

// A 120-byte stylesheet keys as "120\ntext/css", followed by one "\nname: value" per header.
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

SharedFileAnswers::Answer SharedFileAnswers::Find(const WebResponse& response) {
    std::string key = KeyOf(response);
    {
        std::lock_guard lock(mutex_);
        if (const auto found = answers_.find(key); found != answers_.end())
            return found->second;
    }
    // The answer is read and formatted without the lock, so a slow file read holds up no other
    // lookup.
    auto made = std::make_shared<KeptAnswer>();
    if (withBodies_ && !ReadWholeFile(response, made->body))
        return nullptr;
    AppendAnswerFields(made->fields, response, response.fileSize);
    std::lock_guard lock(mutex_);
    if (answers_.size() >= kMaxAnswers)
        answers_.clear();
    // Another connection may have made the same meanwhile: either serves.
    answers_.emplace(std::move(key), made);
    return made;
}

} // namespace platform::web
