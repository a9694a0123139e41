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

void Image::RenderOwnSize(std::string& out, Placement placement, bool clickable) {
    // The box takes the clicks; the picture lets them through, so a part of it outside the box
    // does not answer.
    const std::string box = " id=\"" + EscapeHtml(Path()) + "\"" +
                            (Hint().empty() ? std::string() : " title=\"" + EscapeHtml(Hint()) + "\"") +
                            " style=\"" + EscapeHtml(StyleDeclarations(placement)) + "display:inline-block;overflow:visible\"";
    const std::string picture = "<img src=\"" + EscapeHtml(url_) + "\" alt=\"" + EscapeHtml(alt_) + "\"" +
                                (CssClass().empty() ? std::string() : " class=\"" + EscapeHtml(CssClass()) + "\"") +
                                " style=\"pointer-events:none;vertical-align:top\">";
    if (clickable) {
        out += "<a href=\"#\" onclick=\"" + EscapeHtml(RenderContext::PostCall(*this, "")) + "\"" + box + ">" +
               picture + "</a>";
    } else {
        out += "<span" + box + ">" + picture + "</span>";
    }
}

void Image::RenderElement(RenderContext& context, Placement placement) {
    std::string& out = context.Out();
    const bool clickable = OnClick && RenderedEnabled();
    if (ownSize_) {
        RenderOwnSize(out, placement, clickable);
        return;
    }
    if (clickable)
        out += "<a href=\"#\" onclick=\"" + EscapeHtml(RenderContext::PostCall(*this, "")) + "\">";
    out += "<img src=\"" + EscapeHtml(url_) + "\" alt=\"" + EscapeHtml(alt_) + "\"" +
           CommonAttributes(placement) + ">";
    if (clickable)
        out += "</a>";
}

} // namespace platform::web
