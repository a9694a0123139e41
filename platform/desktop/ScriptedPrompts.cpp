#include "desktop/ScriptedPrompts.h"

namespace platform::desktop {

std::vector<MessageRequest> ScriptedPrompts::Messages() const {
    std::vector<MessageRequest> result;
    for (const Asked& asked : log_)
        if (asked.what == Asked::What::Message)
            result.push_back(asked.message);
    return result;
}

Button ScriptedPrompts::Message(const MessageRequest& request) {
    Asked asked{Asked::What::Message, request, request.title, {}, {}, {}};
    log_.push_back(std::move(asked));
    return Next(buttons_, Button::None);
}

std::optional<std::string> ScriptedPrompts::Input(const std::string& title,
                                                  const std::string& prompt,
                                                  const std::string& value) {
    log_.push_back(Asked{Asked::What::Input, {}, title, prompt, value, {}});
    return Next<std::optional<std::string>>(inputs_, std::nullopt);
}

std::vector<std::string> ScriptedPrompts::OpenFiles(const FileRequest& request) {
    log_.push_back(Asked{Asked::What::OpenFiles, {}, request.title, {}, {}, request});
    return Next<std::vector<std::string>>(files_, {});
}

std::optional<std::string> ScriptedPrompts::SaveFile(const FileRequest& request) {
    log_.push_back(Asked{Asked::What::SaveFile, {}, request.title, {}, {}, request});
    return Next<std::optional<std::string>>(saves_, std::nullopt);
}

std::optional<std::string> ScriptedPrompts::ChooseFolder(const std::string& title,
                                                         const std::string& startFolder) {
    log_.push_back(Asked{Asked::What::ChooseFolder, {}, title, {}, startFolder, {}});
    return Next<std::optional<std::string>>(folders_, std::nullopt);
}

} // namespace platform::desktop
