/*
 * Reads a colour theme from the [Color] section of an INI file into a UColorTheme, driven by a
 * table of keys rather than one read per member. Each table entry pairs a key with the member it
 * fills and says how its text converts. ReadColorTheme walks the table in order over one snapshot
 * of the file, so a text key with a fallback sees the fallback member as already read. Members
 * whose key is missing keep the struct's initial values. IsPlainThemeName screens a name before it
 * is joined to the Templates folder.
 */
#include "ColorTheme.h"

#include "data/IniFile.h"

#include <optional>
#include <variant>

namespace {

constexpr std::string_view kSection = "Color";

// "$" + text read as a hexadecimal 32-bit number, as the colour keys are stored.
std::optional<TColor> ParseHexColor(std::string_view text) {
    // Accepts one to eight hex digits, so the value always fits 32 bits; empty text, longer text
    // or a character HexDigitValue rejects gives nullopt, which the caller turns into clNone.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const auto digit = HexDigitValue(c);
        if (!digit)
            return std::nullopt;
        // Each digit shifts the value left by four bits; e.g. "1A" gives 1*16+10 = 26, and
        // "00C0C0C0" gives 0x00C0C0C0.
        value = value * 16 + *digit;
    }
    return static_cast<TColor>(value);
}

// How a theme key is read into its member. A missing key keeps the member's initial value,
// which is the default; a colour that does not convert counts as clNone.
enum class Kind { Color, HtmlColor, Integer, Text };

// The variant alternative, not `kind`, decides whether ReadColorTheme takes the string branch;
// `kind` only splits the int members into integer and colour reads.
struct ThemeKey {
    std::string_view key;
    Kind kind;
    std::variant<int UColorTheme::*, std::string UColorTheme::*> member; // TColor is an int
    // For texts: the member whose (already read) value is the default instead.
    std::string UColorTheme::*fallback = nullptr;
};

// In reading order: a fallback is read before the keys that default to it.
const ThemeKey kThemeKeys[] = {
    {"MenuBackgroundcolor", Kind::Color, &UColorTheme::MenuBackgroundcolor},
    {"MenuButtonColor", Kind::Color, &UColorTheme::MenuButtonColor},
    {"MenuButtonSelectColor", Kind::Color, &UColorTheme::MenuButtonSelectColor},
    {"MenuButtonFontColor", Kind::Color, &UColorTheme::MenuButtonFontColor},
    {"ButtonColor", Kind::Color, &UColorTheme::ButtonColor},
    {"ButtonFontColor", Kind::Color, &UColorTheme::ButtonFontColor},
    {"BackgroundColor", Kind::Color, &UColorTheme::BackgroundColor},
    {"FontColor", Kind::Color, &UColorTheme::FontColor},
    {"BorderColor", Kind::HtmlColor, &UColorTheme::BorderColor},
    {"GridHeaderColor", Kind::Color, &UColorTheme::GridHeaderColor},
    {"GridSelectionColor", Kind::Color, &UColorTheme::GridSelectionColor},
    {"GridColor", Kind::Color, &UColorTheme::GridColor},
    {"GridFontColor", Kind::Color, &UColorTheme::GridFontColor},
    {"GridBorderColor", Kind::Color, &UColorTheme::GridBorderColor},
    {"ToolbarColor", Kind::Color, &UColorTheme::ToolbarColor},
    {"PlaySelectionColor", Kind::Text, &UColorTheme::PlaySelectionColor},
    {"Height", Kind::Integer, &UColorTheme::Height},
    {"Width", Kind::Integer, &UColorTheme::Width},
    {"BorderWidth", Kind::Integer, &UColorTheme::BorderWidth},
    {"AudioPlaylistWidth", Kind::Integer, &UColorTheme::AudioPlaylistWidth},
    {"VideoPlaylistWidth", Kind::Integer, &UColorTheme::VideoPlaylistWidth},
    {"ThumbPanelWidth", Kind::Integer, &UColorTheme::ThumbPanelWidth},
    {"ThumbCatHeight", Kind::Integer, &UColorTheme::ThumbCatHeight},
    {"BackgroundImage", Kind::Text, &UColorTheme::BackgroundImage},
    {"AudioGridRows", Kind::Integer, &UColorTheme::AudioGridRows},
    {"VideoGridRows", Kind::Integer, &UColorTheme::VideoGridRows},
    {"ImageGridRows", Kind::Integer, &UColorTheme::ImageGridRows},
    {"LogGridRows", Kind::Integer, &UColorTheme::LogGridRows},
    {"ThumbRows", Kind::Integer, &UColorTheme::ThumbRows},
    {"ThumbCols", Kind::Integer, &UColorTheme::ThumbCols},
    {"AudioPopupFile", Kind::Text, &UColorTheme::AudioPopupFile},
    {"AudioPopupWidth", Kind::Integer, &UColorTheme::AudioPopupWidth},
    {"AudioPopupHeight", Kind::Integer, &UColorTheme::AudioPopupHeight},
    {"VideoPopupFile", Kind::Text, &UColorTheme::VideoPopupFile},
    {"VideoPopupWidth", Kind::Integer, &UColorTheme::VideoPopupWidth},
    {"VideoPopupHeight", Kind::Integer, &UColorTheme::VideoPopupHeight},
    {"templatefile", Kind::Text, &UColorTheme::templatefile},
    {"AudioTemplateFile", Kind::Text, &UColorTheme::AudioTemplateFile, &UColorTheme::templatefile},
    {"VideoTemplateFile", Kind::Text, &UColorTheme::VideoTemplateFile, &UColorTheme::templatefile},
    {"DVDCDTemplateFile", Kind::Text, &UColorTheme::DVDCDTemplateFile, &UColorTheme::templatefile},
    {"ImageTemplateFile", Kind::Text, &UColorTheme::ImageTemplateFile, &UColorTheme::templatefile},
    {"AdminTemplateFile", Kind::Text, &UColorTheme::AdminTemplateFile, &UColorTheme::templatefile},
    {"CameraTemplateFile", Kind::Text, &UColorTheme::CameraTemplateFile, &UColorTheme::templatefile},
    {"DesktopTemplateFile", Kind::Text, &UColorTheme::DesktopTemplateFile, &UColorTheme::templatefile},
    {"OptionsTemplateFile", Kind::Text, &UColorTheme::OptionsTemplateFile, &UColorTheme::templatefile},
    {"TVTemplateFile", Kind::Text, &UColorTheme::TVTemplateFile, &UColorTheme::templatefile},
    {"HelpTemplateFile", Kind::Text, &UColorTheme::HelpTemplateFile, &UColorTheme::templatefile},
    // The extra pages take the help page's template.
    {"HelpTemplateFile", Kind::Text, &UColorTheme::ExtraTemplateFile, &UColorTheme::templatefile},
    {"PlayImage", Kind::Text, &UColorTheme::PlayImage},
    {"PlayingImage", Kind::Text, &UColorTheme::PlayingImage, &UColorTheme::PlayImage},
    {"StopImage", Kind::Text, &UColorTheme::StopImage},
    {"NextImage", Kind::Text, &UColorTheme::NextImage},
    {"PriorImage", Kind::Text, &UColorTheme::PriorImage},
    {"FirstImage", Kind::Text, &UColorTheme::FirstImage},
    {"LastImage", Kind::Text, &UColorTheme::LastImage},
    {"PageUpImage", Kind::Text, &UColorTheme::PageUpImage},
    {"PageDownImage", Kind::Text, &UColorTheme::PageDownImage},
    {"SearchImage", Kind::Text, &UColorTheme::SearchImage},
    {"CategoryImage", Kind::Text, &UColorTheme::CategoryImage},
    {"ActivateImage", Kind::Text, &UColorTheme::ActivateImage},
    {"DeActivateImage", Kind::Text, &UColorTheme::DeActivateImage},
    {"SnapImage", Kind::Text, &UColorTheme::SnapImage},
    {"BanImage", Kind::Text, &UColorTheme::BanImage},
    {"DisconnectImage", Kind::Text, &UColorTheme::DisconnectImage},
    {"LookupImage", Kind::Text, &UColorTheme::LookupImage},
};

// The ValueExists check comes first because ReadString with an empty default cannot tell a missing
// key from an empty one: a missing key keeps `current`, while a present hex key whose text is
// empty or bad gives clNone.
TColor ReadColor(const platform::data::IniSnapshot& ini, const ThemeKey& key, TColor current) {
    if (!ini.ValueExists(kSection, key.key))
        return current;
    const auto text = ini.ReadString(kSection, key.key, {});
    // BorderColor alone is stored in HTML form and goes through ParseHtmlColor; every other colour
    // key is read as hex.
    if (key.kind == Kind::HtmlColor)
        return ParseHtmlColor(text).value_or(clNone);
    return ParseHexColor(text).value_or(clNone);
}

} // namespace

// Rejects any slash or backslash and any ".." anywhere, even inside a name such as "a..b", so the
// name stays a single entry in the folder it is joined to.
bool IsPlainThemeName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

UColorTheme ReadColorTheme(const std::filesystem::path& file) {
    // One snapshot serves every key, so the whole theme comes from a single reading of the file.
    const auto ini = platform::data::IniFile(file).Snapshot();
    UColorTheme theme;
    // Order matters: PlayingImage defaults to PlayImage read earlier, and both HelpTemplateFile
    // and ExtraTemplateFile read the same key.
    for (const auto& key : kThemeKeys) {
        std::visit(
            [&](auto member) {
                auto& value = theme.*member;
                using Value = std::remove_reference_t<decltype(value)>;
                // For a text key with a fallback, the fallback member's value as read so far is
                // the default; e.g. AudioTemplateFile missing and templatefile = "main.htm" gives
                // "main.htm". An int member then splits by kind into an integer read or a colour
                // read.
                if constexpr (std::is_same_v<Value, std::string>)
                    value = ini.ReadString(kSection, key.key,
                                           key.fallback ? theme.*key.fallback : value);
                else if (key.kind == Kind::Integer)
                    value = ini.ReadInteger(kSection, key.key, value);
                else
                    value = ReadColor(ini, key, value);
            },
            key.member);
    }
    return theme;
}
