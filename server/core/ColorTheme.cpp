#include "ColorTheme.h"

#include "data/IniFile.h"

#include <optional>
#include <stdexcept>

namespace {

constexpr std::string_view kSection = "Color";

// "$" + text read as a hexadecimal 32-bit number, as the colour keys are stored.
std::optional<TColor> ParseHexColor(std::string_view text) {
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const auto digit = HexDigitValue(c);
        if (!digit)
            return std::nullopt;
        value = value * 16 + *digit;
    }
    return static_cast<TColor>(value);
}

class ThemeReader {
public:
    explicit ThemeReader(const std::filesystem::path& file)
        : ini_(platform::data::IniFile(file).Snapshot()) {}

    TColor Color(std::string_view key, std::string_view defaultText) const {
        return ParseHexColor(ini_.ReadString(kSection, key, defaultText)).value_or(clNone);
    }
    TColor HtmlColor(std::string_view key, std::string_view defaultText) const {
        return ParseHtmlColor(ini_.ReadString(kSection, key, defaultText)).value_or(clNone);
    }
    int Integer(std::string_view key, int defaultValue) const {
        return ini_.ReadInteger(kSection, key, defaultValue);
    }
    std::string Text(std::string_view key, std::string_view defaultValue = {}) const {
        return ini_.ReadString(kSection, key, defaultValue);
    }

private:
    platform::data::IniSnapshot ini_;
};

} // namespace

bool IsPlainThemeName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

UColorTheme ReadColorTheme(const std::filesystem::path& file) {
    const ThemeReader r(file);
    UColorTheme t;
    t.MenuBackgroundcolor = r.Color("MenuBackgroundcolor", "1FFFFFFF");
    t.MenuButtonColor = r.Color("MenuButtonColor", "1FFFFFFF");
    t.MenuButtonSelectColor = r.Color("MenuButtonSelectColor", "00C0C0C0");
    t.MenuButtonFontColor = r.Color("MenuButtonFontColor", "FFFFFF");
    t.ButtonColor = r.Color("ButtonColor", "00AEAEAE");
    t.ButtonFontColor = r.Color("ButtonFontColor", "FFFFFF");
    t.BackgroundColor = r.Color("BackgroundColor", "FFFFFF");
    t.FontColor = r.Color("FontColor", "00000000");
    t.BorderColor = r.HtmlColor("BorderColor", "00C0C0C0");
    t.GridHeaderColor = r.Color("GridHeaderColor", "00808080");
    t.GridSelectionColor = r.Color("GridSelectionColor", "00C0C0C0");
    t.GridColor = r.Color("GridColor", "1FFFFFFF");
    t.GridFontColor = r.Color("GridFontColor", "FFFFFF");
    t.GridBorderColor = r.Color("GridBorderColor", "FFFFFF");
    t.ToolbarColor = r.Color("ToolbarColor", "0");
    t.PlaySelectionColor = r.Text("PlaySelectionColor");
    t.Height = r.Integer("Height", 800);
    t.Width = r.Integer("Width", 1200);
    t.BorderWidth = r.Integer("BorderWidth", 1);
    t.AudioPlaylistWidth = r.Integer("AudioPlaylistWidth", 209);
    t.VideoPlaylistWidth = r.Integer("VideoPlaylistWidth", 209);
    t.ThumbPanelWidth = r.Integer("ThumbPanelWidth", 209);
    t.ThumbCatHeight = r.Integer("ThumbCatHeight", 186);
    t.BackgroundImage = r.Text("BackgroundImage");
    t.AudioGridRows = r.Integer("AudioGridRows", 20);
    t.VideoGridRows = r.Integer("VideoGridRows", 20);
    t.ImageGridRows = r.Integer("ImageGridRows", 20);
    t.LogGridRows = r.Integer("LogGridRows", 20);
    t.ThumbRows = r.Integer("ThumbRows", 5);
    t.ThumbCols = r.Integer("ThumbCols", 2);
    t.AudioPopupFile = r.Text("AudioPopupFile");
    t.AudioPopupWidth = r.Integer("AudioPopupWidth", 350);
    t.AudioPopupHeight = r.Integer("AudioPopupHeight", 150);
    t.VideoPopupFile = r.Text("VideoPopupFile");
    t.VideoPopupWidth = r.Integer("VideoPopupWidth", 400);
    t.VideoPopupHeight = r.Integer("VideoPopupHeight", 400);
    t.templatefile = r.Text("templatefile");
    t.AudioTemplateFile = r.Text("AudioTemplateFile", t.templatefile);
    t.VideoTemplateFile = r.Text("VideoTemplateFile", t.templatefile);
    t.DVDCDTemplateFile = r.Text("DVDCDTemplateFile", t.templatefile);
    t.ImageTemplateFile = r.Text("ImageTemplateFile", t.templatefile);
    t.AdminTemplateFile = r.Text("AdminTemplateFile", t.templatefile);
    t.CameraTemplateFile = r.Text("CameraTemplateFile", t.templatefile);
    t.DesktopTemplateFile = r.Text("DesktopTemplateFile", t.templatefile);
    t.OptionsTemplateFile = r.Text("OptionsTemplateFile", t.templatefile);
    t.TVTemplateFile = r.Text("TVTemplateFile", t.templatefile);
    t.HelpTemplateFile = r.Text("HelpTemplateFile", t.templatefile);
    t.ExtraTemplateFile = r.Text("HelpTemplateFile", t.templatefile);
    t.PlayImage = r.Text("PlayImage");
    t.PlayingImage = r.Text("PlayingImage", t.PlayImage);
    t.StopImage = r.Text("StopImage");
    t.NextImage = r.Text("NextImage");
    t.PriorImage = r.Text("PriorImage");
    t.FirstImage = r.Text("FirstImage");
    t.LastImage = r.Text("LastImage");
    t.PageUpImage = r.Text("PageUpImage");
    t.PageDownImage = r.Text("PageDownImage");
    t.SearchImage = r.Text("SearchImage");
    t.CategoryImage = r.Text("CategoryImage");
    t.ActivateImage = r.Text("ActivateImage");
    t.DeActivateImage = r.Text("DeActivateImage");
    t.SnapImage = r.Text("SnapImage");
    t.BanImage = r.Text("BanImage");
    t.DisconnectImage = r.Text("DisconnectImage");
    t.LookupImage = r.Text("LookupImage");
    return t;
}
