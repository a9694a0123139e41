// The TV page's remote control: the layout chosen in the list, one control per item of its
// table inside the left region, and the presses that tune the current station (a tuner-card
// layout) or send the items' codes through the layout's plug-in library.
#include "FormTV.h"

#include "DataModule.h"
#include "HtmlColor.h"
#include "IsAllDigits.h"
#include "PictureSize.h"
#include "RemoteLayout.h"
#include "ThemeColors.h"

#include "files/AtomicFile.h"
#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "plugins/RemoteControlLibrary.h"
#include "text/CaseFold.h"
#include "web/Button.h"
#include "web/Edit.h"
#include "web/Image.h"
#include "web/Label.h"
#include "web/ListControls.h"
#include "web/Region.h"

#include <charconv>

namespace web = platform::web;
namespace data = platform::data;

namespace {

std::optional<std::int32_t> WholeNumber(const std::string& text) {
    if (!IsAllDigits(text))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// An RRGGBB text as a CSS colour; an invalid text is no colour.
std::string ItemColor(const std::string& text) {
    if (text.empty())
        return {};
    const auto colour = HexToColor(text);
    return colour ? CssColor(*colour) : std::string();
}

std::string Text(data::Dataset& item, const char* field) {
    const auto index = item.FieldIndex(field);
    return index ? item.FieldAt(*index).AsString() : std::string();
}

int Number(data::Dataset& item, const char* field) {
    try {
        const auto index = item.FieldIndex(field);
        return index ? item.FieldAt(*index).AsInteger() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// The item's font fields, each only when set; colours are RRGGBB texts.
web::Font ItemFont(data::Dataset& item) {
    web::Font font;
    font.name = Text(item, "FontName");
    font.size = Number(item, "FontSize");
    font.SetStyleBits(Number(item, "FontStyle"));
    font.color = ItemColor(Text(item, "FontColor"));
    return font;
}

// Where a key picture of `picture` pixels takes clicks in a box of `box` pixels: the part of
// the picture inside the box; a box without that extent does not cut the picture.
int ClickExtent(int box, int picture) {
    return box > 0 ? std::min(box, picture) : picture;
}

} // namespace

std::optional<std::filesystem::path> PluginPathFor(const std::string& pluginsFolder, const std::string& plugin) {
    const std::filesystem::path relative(platform::files::ToSlashes(plugin));
    if (plugin.empty() || relative.is_absolute() || relative.has_root_name() || plugin.find(':') != std::string::npos)
        return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..")
            return std::nullopt;
    }
    return std::filesystem::path(pluginsFolder) / relative;
}

web::Component* TformTV::RemoteControlOf(const std::string& id) const {
    for (const auto& [key, control] : FRemoteControls) {
        if (key == id)
            return control;
    }
    return nullptr;
}

void TformTV::ClearRemoteControls() {
    for (auto& [key, control] : FRemoteControls) {
        try {
            RegionLeft.Remove(*control);
        } catch (...) {
        }
    }
    FRemoteControls.clear();
}

std::optional<std::pair<std::string, PictureSize>> TformTV::CopyRemotePicture(const std::string& stored,
                                                                               const std::string& prefix) {
    if (stored.empty())
        return std::nullopt;
    const auto source = platform::files::ResolveNoCase(ResolveAppPath(stored));
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        return std::nullopt;
    // Only pictures go into the served folder, whatever path a layout names.
    PictureSize size;
    try {
        size = ReadPictureSize(source);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::string name = prefix + source.filename().string();
    std::filesystem::create_directories(AppPaths().RemoteTempPath);
    // Sessions showing the same layout share the copy: it is replaced whole.
    platform::files::WriteFileAtomic(std::filesystem::path(AppPaths().RemoteTempPath) / name,
                                     platform::files::ReadFileBytes(source));
    return std::make_pair("RemTemp/" + name, size);
}

void TformTV::iwCBRemoteChange(web::Component&) {
    if (!Allowed())
        return;
    FRemoteImageWidth = 0;
    ClearRemoteControls();
    FLayoutPending = true;
    const int index = iwCBRemote.ItemIndex();
    if (index < 0)
        return;
    const std::string prefix = std::to_string(index);
    const auto layout = platform::files::ResolveNoCase(AppPaths().RemotesPath + iwCBRemote.SelectedText() + ".rmc");
    if (!ReadRemoteLayout(FRemote, layout))
        return;
    FRemote.Imagefile = ResolveAppPath(FRemote.Imagefile);
    try {
        if (const auto copy = CopyRemotePicture(FRemote.Imagefile, prefix)) {
            iwimgRemoteImage.SetPictureFile(copy->first);
            iwimgRemoteImage.SetVisible(true);
            FRemoteImageWidth = copy->second.width;
        }
    } catch (const std::exception&) {
        // A picture that cannot be copied leaves the previous one; the keys still come.
    }
    const auto codeFile = platform::files::ResolveNoCase(ResolveAppPath(FRemote.Codefile));
    std::error_code error;
    if (!std::filesystem::is_regular_file(codeFile, error))
        return;
    try {
        data::Dataset items;
        items.LoadFromFile(codeFile);
        cdsRemote = std::move(items);
        for (cdsRemote.First(); !cdsRemote.Eof(); cdsRemote.Next())
            CreateRemoteControl(cdsRemote, RegionLeft, prefix);
        LinkChannelEntries();
    } catch (const std::exception&) {
        // The controls made before the fault stay.
    }
}

void TformTV::CreateRemoteControl(data::Dataset& item, web::Container& parent, const std::string& prefix) {
    const std::string id = Text(item, "ID");
    const auto type = RemoteItemTypeOf(Text(item, "Type"));
    if (type == RemoteItemType::Other)
        return;
    std::string name = "Remote" + id;
    for (int n = 1; parent.FindChild(name) != nullptr; ++n)
        name = "Remote" + id + "_" + std::to_string(n);
    const auto tag = ParseStationId(id).value_or(0);
    auto pressed = [this](web::Component& sender) { RemoteButtonClick(sender); };
    web::Component* control = nullptr;
    switch (type) {
    case RemoteItemType::Label: {
        auto& label = parent.Add<web::Label>(name);
        label.SetCaption(Text(item, "Text"));
        control = &label;
        break;
    }
    case RemoteItemType::Chan:
        control = &parent.Add<web::Edit>(name);
        break;
    case RemoteItemType::Button: {
        auto& button = parent.Add<web::Button>(name);
        button.SetCaption(Text(item, "Text"));
        button.OnClick = pressed;
        control = &button;
        break;
    }
    case RemoteItemType::Image:
    case RemoteItemType::Chbtn: {
        auto& picture = parent.Add<web::Image>(name);
        if (type == RemoteItemType::Image)
            picture.OnClick = pressed;
        else
            picture.OnClick = [this](web::Component& sender) { ChanEditButtonClick(sender); };
        picture.SetOwnSize(true);
        control = &picture;
        break;
    }
    case RemoteItemType::Other:
        return;
    }
    control->SetTag(tag);
    control->SetBounds(Number(item, "Left"), Number(item, "Top"), Number(item, "Width"), Number(item, "Height"));
    if (type == RemoteItemType::Label)
        control->SetWidth(0);  // a label takes the width of its caption
    if (type == RemoteItemType::Image || type == RemoteItemType::Chbtn)
        ShowItemPicture(static_cast<web::Image&>(*control), Text(item, "ImageFile"), prefix);
    control->SetHint(Text(item, "Hint"));
    if (type != RemoteItemType::Image && type != RemoteItemType::Chbtn) {
        control->SetBackgroundColor(ItemColor(Text(item, "Color")));
        control->SetFont(ItemFont(item));
    }
    FRemoteControls.emplace_back(id, control);
}

void TformTV::ShowItemPicture(web::Image& picture, const std::string& stored, const std::string& prefix) {
    try {
        const auto copy = CopyRemotePicture(stored, prefix);
        if (!copy)
            return;
        picture.SetPictureFile(copy->first);
        // Drawn at its own size, as the layout editor draws it; the item's box only bounds
        // where it takes clicks, so the keys of a layout whose boxes overlap stay apart.
        picture.SetWidth(ClickExtent(picture.Width(), copy->second.width));
        picture.SetHeight(ClickExtent(picture.Height(), copy->second.height));
    } catch (const std::exception&) {
        // No copy: the picture stays empty, as a missing one does.
    }
}

void TformTV::RemoteButtonClick(web::Component& sender) {
    if (!Allowed() || !cdsRemote.Active() || !cdsRemote.Locate("ID", std::to_string(sender.Tag())))
        return;
    const std::string channel = Text(cdsRemote, "Channel");
    if (FRemote.IsTunerCard) {
        if (const auto number = WholeNumber(channel))
            FChannel = *number;
        else if (channel == "+")
            ++FChannel;
        else if (channel == "-" && FChannel > 1)
            --FChannel;
        else
            return;
        bbChangeChannelClick();
        return;
    }
    const std::string code = Text(cdsRemote, "Code");
    SendThroughPlugin(channel, &code);
}

std::string TformTV::ChannelEntryId(const std::string& editor) {
    if (editor.empty())
        return {};
    for (cdsRemote.First(); !cdsRemote.Eof(); cdsRemote.Next()) {
        if (RemoteItemTypeOf(Text(cdsRemote, "Type")) == RemoteItemType::Chan &&
            platform::text::EqualsIgnoreCase(Text(cdsRemote, "Text"), editor))
            return Text(cdsRemote, "ID");
    }
    return {};
}

void TformTV::LinkChannelEntries() {
    std::vector<std::pair<std::string, std::string>> buttons;  // a channel button's ID and its editor
    for (cdsRemote.First(); !cdsRemote.Eof(); cdsRemote.Next()) {
        if (RemoteItemTypeOf(Text(cdsRemote, "Type")) == RemoteItemType::Chbtn)
            buttons.emplace_back(Text(cdsRemote, "ID"), Text(cdsRemote, "Editor"));
    }
    for (const auto& [id, editor] : buttons) {
        auto* entry = dynamic_cast<web::Edit*>(RemoteControlOf(ChannelEntryId(editor)));
        const web::Component* button = RemoteControlOf(id);
        if (entry != nullptr && button != nullptr)
            entry->SetEnterAction(button);
    }
}

void TformTV::ChanEditButtonClick(web::Component& sender) {
    if (!Allowed() || !cdsRemote.Active() || !cdsRemote.Locate("ID", std::to_string(sender.Tag())))
        return;
    const std::string entryId = ChannelEntryId(Text(cdsRemote, "Editor"));
    if (entryId.empty())
        return;
    auto* entry = dynamic_cast<web::Edit*>(RemoteControlOf(entryId));
    const std::string typed = entry ? Trimmed(entry->Text()) : std::string();
    if (FRemote.IsTunerCard) {
        if (const auto number = WholeNumber(typed)) {
            FChannel = *number;
            bbChangeChannelClick();
        }
        return;
    }
    if (!typed.empty())
        SendThroughPlugin(typed, nullptr);
}

void TformTV::SendThroughPlugin(const std::string& channels, const std::string* ownCode) {
    const auto path = PluginPathFor(AppPaths().PluginsPath, FRemote.Plugin);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error))
        return;
    std::optional<platform::plugins::RemoteControlLibrary> library;
    try {
        library.emplace(platform::plugins::RemoteControlLibrary::Load(*path));
    } catch (const std::exception&) {
        return;
    }
    if (!library->Exports("TransmitPronto"))
        return;
    library->InitPlugin();
    if (ownCode != nullptr && channels.size() < 2) {
        library->TransmitPronto(*ownCode);
        return;
    }
    // Each character sends the code of the first item whose Channel is that character.
    const auto channelField = cdsRemote.FieldIndex("Channel");
    const auto codeField = cdsRemote.FieldIndex("Code");
    if (!channelField || !codeField)
        return;
    for (const char c : channels) {
        for (int row = 0; row < cdsRemote.RecordCount(); ++row) {
            const auto values = cdsRemote.VisibleRow(static_cast<std::size_t>(row));
            if (platform::text::EqualsIgnoreCase(values.AsString(*channelField), std::string(1, c))) {
                library->TransmitPronto(values.AsString(*codeField));
                break;
            }
        }
    }
}
