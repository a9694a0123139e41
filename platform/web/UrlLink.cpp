/*
 * Renders plain links, links that open a named window through window.open, and inline frames. Each
 * address passes through SafeLinkAddress first. Script strings are escaped with EscapeJsString,
 * and the whole onclick script is HTML-escaped again because it sits in an attribute.
 */
#include "web/UrlLink.h"

#include "web/HtmlEscape.h"
#include "text/CaseFold.h"

namespace platform::web {

std::string SafeLinkAddress(const std::string& url) {
    const auto colon = url.find(':');
    const auto slash = url.find_first_of("/?#");
    if (colon == std::string::npos || (slash != std::string::npos && slash < colon))
        return url;
    const std::string scheme = platform::text::FoldCase(url.substr(0, colon));
    if (scheme == "http" || scheme == "https" || scheme == "mms")
        return url;
    return "#";
}

namespace {

// Sizes of zero or less are left out, so the browser chooses them. For example, width 400, height
// 0 and all flags on give
// "width=400,location=yes,menubar=yes,toolbar=yes,resizable=yes,scrollbars=yes".
std::string WindowFeatures(const TargetWindow& target) {
    auto yesNo = [](bool on) { return on ? std::string("yes") : std::string("no"); };
    std::string features;
    if (target.width > 0)
        features += "width=" + std::to_string(target.width) + ",";
    if (target.height > 0)
        features += "height=" + std::to_string(target.height) + ",";
    features += "location=" + yesNo(target.addressBar) + ",menubar=" + yesNo(target.menuBar) +
                ",toolbar=" + yesNo(target.toolBar) + ",resizable=" + yesNo(target.resizable) +
                ",scrollbars=" + yesNo(target.scrollBars);
    return features;
}

} // namespace

void UrlLink::RenderElement(RenderContext& context, Placement placement) {
    std::string& out = context.Out();
    const std::string address = SafeLinkAddress(url_);
    out += "<a href=\"" + EscapeHtml(address) + "\"";
    // The script opens the window and returns false so the href is not followed as well. The
    // target attribute still applies when script does not run.
    if (!target_.name.empty()) {
        const std::string open = "window.open('" + EscapeJsString(address) + "','" +
                                 EscapeJsString(target_.name) + "','" +
                                 EscapeJsString(WindowFeatures(target_)) + "');return false;";
        out += " target=\"" + EscapeHtml(target_.name) + "\" onclick=\"" + EscapeHtml(open) + "\"";
    }
    out += CommonAttributes(placement) + ">" + EscapeHtml(caption_) + "</a>";
}

void UrlWindow::RenderElement(RenderContext& context, Placement placement) {
    context.Out() += "<iframe src=\"" + EscapeHtml(SafeLinkAddress(url_)) +
                     "\" frameborder=\"0\" marginwidth=\"0\" marginheight=\"0\" scrolling=\"auto\"" +
                     CommonAttributes(placement) + "></iframe>";
}

} // namespace platform::web
