#pragma once
// A picture from a URL (normally under /files/). With a click handler it becomes a button
// that posts its own event; handlers read the sender's tag to tell rows apart.

#include "web/Component.h"

namespace platform::web {

class Image : public Component {
public:
    using Component::Component;

    const std::string& PictureUrl() const noexcept { return url_; }
    void SetPictureUrl(std::string url) { url_ = std::move(url); }
    // The picture file `name` under the served Files folder ("a/b.gif" -> "/files/a/b.gif").
    void SetPictureFile(const std::string& name);
    // The picture at its own size at Left, Top, uncut; the component's bounds then only mark
    // where it takes clicks, so pictures that stand close do not take each other's clicks.
    void SetOwnSize(bool ownSize) noexcept { ownSize_ = ownSize; }
    const std::string& AltText() const noexcept { return alt_; }
    void SetAltText(std::string alt) { alt_ = std::move(alt); }

    ClickHandler OnClick;

    void Fire(const std::string& argument) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    void RenderOwnSize(std::string& out, Placement placement, bool clickable);

    std::string url_;
    std::string alt_;
    bool ownSize_ = false;
};

// The URL of `name` under /files/, with "\" read as "/" and each byte outside the unreserved
// set percent-encoded.
std::string FilesUrl(const std::string& name);

} // namespace platform::web
