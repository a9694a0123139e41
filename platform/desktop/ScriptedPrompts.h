#pragma once
// Prompts answered from a script instead of a user: tests queue the answers in advance and read
// back every question that was put. A question without a queued answer gets the answer of a
// dialog closed without choosing (Button::None, nothing, no files).

#include "desktop/Prompts.h"

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::desktop {

class ScriptedPrompts final : public Prompts {
public:
    struct Asked {
        enum class What { Message, Input, OpenFiles, SaveFile, ChooseFolder } what;
        MessageRequest message;       // Message
        std::string title;            // every kind
        std::string prompt;           // Input
        std::string value;            // Input: preset value; ChooseFolder: start folder
        FileRequest file;             // OpenFiles, SaveFile
    };

    void QueueButton(Button answer) { buttons_.push_back(answer); }
    // std::nullopt scripts a cancelled input box.
    void QueueInput(std::optional<std::string> answer) { inputs_.push_back(std::move(answer)); }
    void QueueFiles(std::vector<std::string> answer) { files_.push_back(std::move(answer)); }
    void QueueSaveFile(std::optional<std::string> answer) { saves_.push_back(std::move(answer)); }
    void QueueFolder(std::optional<std::string> answer) { folders_.push_back(std::move(answer)); }

    const std::vector<Asked>& Log() const noexcept { return log_; }
    std::vector<MessageRequest> Messages() const;
    void ClearLog() { log_.clear(); }

    Button Message(const MessageRequest& request) override;
    std::optional<std::string> Input(const std::string& title, const std::string& prompt,
                                     const std::string& value) override;
    std::vector<std::string> OpenFiles(const FileRequest& request) override;
    std::optional<std::string> SaveFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& startFolder) override;

private:
    template <class T>
    static T Next(std::deque<T>& queue, T fallback) {
        if (queue.empty())
            return fallback;
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }

    std::deque<Button> buttons_;
    std::deque<std::optional<std::string>> inputs_;
    std::deque<std::vector<std::string>> files_;
    std::deque<std::optional<std::string>> saves_;
    std::deque<std::optional<std::string>> folders_;
    std::vector<Asked> log_;
};

} // namespace platform::desktop
