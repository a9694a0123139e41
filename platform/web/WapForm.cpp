#include "web/WapForm.h"

#include "web/Button.h"
#include "web/Edit.h"
#include "web/HtmlEscape.h"
#include "web/Label.h"

#include <cctype>

namespace platform::web {

std::string EscapeWml(std::string_view text) {
    std::string out;
    for (char c : EscapeHtml(text)) {
        out += c;
        if (c == '$')
            out += '$';
    }
    return out;
}

namespace {

// WML variable names allow letters, digits and "_" only.
std::string WmlName(const std::string& path) {
    std::string out;
    for (char c : path)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
    return out;
}

} // namespace

RenderedPage WapForm::RenderPage(const std::filesystem::path&, const std::string& alert) {
    BeginRender();
    RenderContext context;
    std::vector<const Edit*> edits;
    std::string card;
    // Every button posts every edit of the card, wherever it stands.
    ForEach<Edit>([&](Edit& edit) {
        if (edit.EffectivelyVisible())
            edits.push_back(&edit);
    });
    ForEach<Component>([&](Component& component) {
        if (!component.EffectivelyVisible())
            return;
        const bool enabled = component.EffectivelyEnabled();
        if (auto* label = dynamic_cast<Label*>(&component)) {
            card += EscapeWml(label->Caption()) + "<br/>";
        } else if (auto* edit = dynamic_cast<Edit*>(&component)) {
            if (enabled)
                context.MarkInput(*edit);
            card += "<input name=\"" + WmlName(edit->Path()) + "\" type=\"" +
                    (edit->PasswordPrompt() ? "password" : "text") + "\" value=\"" +
                    (edit->PasswordPrompt() ? std::string() : EscapeWml(edit->Text())) + "\"/><br/>";
        } else if (auto* button = dynamic_cast<Button*>(&component); button && enabled) {
            context.MarkActive(*button);
            card += "<anchor>" + EscapeWml(button->Caption()) +
                    "<go href=\"/\" method=\"post\"><postfield name=\"" + kTokenField +
                    "\" value=\"" + Token() + "\"/><postfield name=\"" + kEventField +
                    "\" value=\"" + EscapeWml(button->Path()) + "\"/>";
            for (const Edit* field : edits) {
                card += "<postfield name=\"" + EscapeWml(field->Path()) + "\" value=\"$(" +
                        WmlName(field->Path()) + ")\"/>";
            }
            card += "</go></anchor><br/>";
        }
    });
    FinishRender(context);
    std::string deck =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
        "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml><card id=\"main\" title=\"" +
        EscapeWml(Title()) + "\"><p>";
    if (!alert.empty())
        deck += EscapeWml(alert) + "<br/>";
    deck += card + "</p></card></wml>";
    return {"text/vnd.wap.wml", std::move(deck)};
}

} // namespace platform::web
