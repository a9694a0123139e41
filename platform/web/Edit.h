#pragma once
// Text inputs: a one-line edit (optionally a password prompt) and a multi-line memo. The
// posted text replaces the component's text before any event of the postback runs. Enter in an
// edit fires its Enter action when it has one (the search picture beside a search box), else
// the browser's own submit.

#include "web/Component.h"

namespace platform::web {

class Edit : public Component {
public:
    using Component::Component;

    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    bool PasswordPrompt() const noexcept { return password_; }
    void SetPasswordPrompt(bool password) noexcept { password_ = password; }
    int MaxLength() const noexcept { return maxLength_; }
    void SetMaxLength(int characters) noexcept { maxLength_ = characters; }
    void SetEnterAction(const Component* action) noexcept { enterAction_ = action; }

    bool TakesInput() const noexcept override { return true; }
    void ReadPostedValue(const std::string* value) override;
    std::size_t MaxPostedCharacters() const noexcept override {
        return maxLength_ > 0 ? static_cast<std::size_t>(maxLength_) : 0;
    }

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string text_;
    bool password_ = false;
    int maxLength_ = 0;
    const Component* enterAction_ = nullptr;
};

class Memo : public Component {
public:
    using Component::Component;

    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    void Clear() { text_.clear(); }
    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool readOnly) noexcept { readOnly_ = readOnly; }

    bool TakesInput() const noexcept override { return !readOnly_; }
    void ReadPostedValue(const std::string* value) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string text_;
    bool readOnly_ = false;
};

} // namespace platform::web
