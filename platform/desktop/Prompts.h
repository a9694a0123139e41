#pragma once
// The questions a desktop program puts to its user: message boxes, the input box, file and
// folder choosers. Forms ask through this interface so that tests can answer without a display.

#include <optional>
#include <string>
#include <vector>

namespace platform::desktop {

enum class MessageKind { Information, Warning, Error, Confirmation };

// The buttons a message box offers and the one the user pressed. None is the answer of a box
// closed without a button (or of a test that scripted no answer).
enum class Button : unsigned {
    None = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
};

constexpr unsigned operator|(Button a, Button b) noexcept {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr unsigned operator|(unsigned a, Button b) noexcept { return a | static_cast<unsigned>(b); }

struct MessageRequest {
    std::string title;
    std::string text;
    MessageKind kind = MessageKind::Information;
    unsigned buttons = static_cast<unsigned>(Button::Ok);
    Button defaultButton = Button::None; // None: the first button offered
};

// A file chooser. `filter` is written the old way: description and masks alternating,
// separated by "|", masks of one entry separated by ";"
// ("Audio files (*.mp3;*.wav)|*.mp3;*.wav|All files|*.*").
struct FileRequest {
    std::string title;
    std::string folder;
    std::string fileName;
    std::string filter;
    bool multiSelect = false;
};

class Prompts {
public:
    virtual ~Prompts() = default;

    virtual Button Message(const MessageRequest& request) = 0;

    // The text entered, or nothing when the user cancelled.
    virtual std::optional<std::string> Input(const std::string& title, const std::string& prompt,
                                             const std::string& value) = 0;

    // The chosen files (one unless multiSelect); empty when the user cancelled.
    virtual std::vector<std::string> OpenFiles(const FileRequest& request) = 0;

    virtual std::optional<std::string> SaveFile(const FileRequest& request) = 0;

    // The chosen folder, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& startFolder) = 0;
};

// A confirmation box offering `buttons`; true only when the user pressed Yes.
inline bool AskYes(Prompts& prompts, const std::string& question, unsigned buttons) {
    MessageRequest request;
    request.text = question;
    request.kind = MessageKind::Confirmation;
    request.buttons = buttons;
    return prompts.Message(request) == Button::Yes;
}

// An error box with OK.
inline void ShowErrorBox(Prompts& prompts, const std::string& text) {
    MessageRequest request;
    request.text = text;
    request.kind = MessageKind::Error;
    prompts.Message(request);
}

} // namespace platform::desktop
