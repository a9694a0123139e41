#pragma once
// A page for WAP phones: the same components and postbacks as an HTML form, written as a WML
// deck of one card. Labels, edits and buttons are drawn; other kinds are left out.

#include "web/Form.h"

namespace platform::web {

class WapForm : public Form {
public:
    using Form::Form;

    RenderedPage RenderPage(const std::filesystem::path& templatesFolder,
                            const std::string& alert) override;
};

// Text for WML content or attributes: HTML escapes plus "$" doubled (WML variables).
std::string EscapeWml(std::string_view text);

} // namespace platform::web
