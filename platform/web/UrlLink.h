#pragma once
// Links to other addresses: a link that can open a sized browser window, and a URL window
// (an inline frame) showing another page inside this one.

#include "web/Component.h"

namespace platform::web {

// How a link opens its address in a window of its own; no name means the same window.
struct TargetWindow {
    std::string name;
    int width = 0;
    int height = 0;
    bool addressBar = true;
    bool menuBar = true;
    bool toolBar = true;
    bool resizable = true;
    bool scrollBars = true;
};

class UrlLink : public Component {
public:
    using Component::Component;

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    const std::string& Url() const noexcept { return url_; }
    void SetUrl(std::string url) { url_ = std::move(url); }
    TargetWindow& Target() noexcept { return target_; }
    const TargetWindow& Target() const noexcept { return target_; }

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string caption_;
    std::string url_;
    TargetWindow target_;
};

class UrlWindow : public Component {
public:
    using Component::Component;

    const std::string& Url() const noexcept { return url_; }
    void SetUrl(std::string url) { url_ = std::move(url); }

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string url_;
};

// An address a page may write into href/src: http(s), relative or root paths. Anything with
// another scheme (javascript:, data:) becomes "#".
std::string SafeLinkAddress(const std::string& url);

} // namespace platform::web
