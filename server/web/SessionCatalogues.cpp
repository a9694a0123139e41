#include "SessionCatalogues.h"

#include "files/PathNames.h"
#include "resources/EmbeddedResource.h"

#include <system_error>

namespace {

using Table = SessionCatalogues::Table;

// The name of the program's embedded template of each table.
const char* TemplateResource(Table table) noexcept {
    switch (table) {
    case Table::Audio:
        return "AUDIO";
    case Table::Video:
        return "VIDEO";
    case Table::Image:
        return "IMAGE";
    case Table::Stations:
        return "DEVICEFILE";
    }
    return "";
}

platform::data::Dataset EmptyTable(Table table) {
    platform::data::Dataset rows;
    if (auto bytes = platform::resources::FindProgramResource("File", TemplateResource(table))) {
        try {
            rows.LoadFromBytes(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            rows.EmptyDataSet();
        } catch (const std::exception&) {
            rows.Close();
        }
    }
    return rows;
}

} // namespace

const char* CatalogueFileName(Table table) noexcept {
    switch (table) {
    case Table::Audio:
        return "Audio.xml";
    case Table::Video:
        return "video.xml";
    case Table::Image:
        return "image.xml";
    case Table::Stations:
        return "Device.xml";
    }
    return "";
}

SessionCatalogues::SessionCatalogues(std::filesystem::path programFolder,
                                     DataFileNotices* notices)
    : folder_(std::move(programFolder)), notices_(notices) {}

void SessionCatalogues::Refresh(Table table, Loaded& loaded) {
    const auto path = platform::files::ResolveNoCase(folder_ / CatalogueFileName(table));
    const auto stamp = platform::files::FileStamp::Of(path);
    if (loaded.tried && loaded.stamp == stamp)
        return;
    loaded.tried = true;
    loaded.stamp = stamp;
    platform::data::Dataset rows;
    try {
        if (!stamp.has_value())
            throw std::runtime_error("missing");
        rows.LoadFromFile(path);
        if (notices_ != nullptr)
            notices_->ReportReadable(path);
    } catch (const std::exception& error) {
        if (stamp.has_value() && notices_ != nullptr)
            notices_->ReportDamaged(path, error.what());
        rows = EmptyTable(table);
    }
    loaded.rows = std::move(rows);
}

platform::data::Dataset SessionCatalogues::Clone(Table table) {
    std::lock_guard lock(mutex_);
    Loaded& loaded = loaded_[table];
    Refresh(table, loaded);
    if (!loaded.rows.Active())
        return {};
    return loaded.rows.Clone();
}
