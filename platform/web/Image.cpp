#include "web/Image.h"

#include "web/HtmlEscape.h"

#include <algorithm>

namespace platform::web {

std::string FilesUrl(const std::string& name) {
    std::string slashes = name;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const auto start = slashes.find_first_not_of('/');
    return "/files/" + PercentEncode(start == std::string::npos ? "" : slashes.substr(start), true);
}

void Image::SetPictureFile(const std::string& name) {
    url_ = FilesUrl(name);
}

void Image::Fire(const std::string&) {
    if (OnClick)
        OnClick(*this);
}

void Image::RenderElement(RenderContext& context, Placement placement) {
    std::string& out = context.Out();
    const bool clickable = OnClick && RenderedEnabled();
    if (clickable)
        out += "<a href=\"#\" onclick=\"" + EscapeHtml(RenderContext::PostCall(*this, "")) + "\">";
    out += "<img src=\"" + EscapeHtml(url_) + "\" alt=\"" + EscapeHtml(alt_) + "\"" +
           CommonAttributes(placement) + ">";
    if (clickable)
        out += "</a>";
}

} // namespace platform::web
