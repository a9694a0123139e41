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
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    const bool present = !error;
    const auto size = present ? std::filesystem::file_size(path, error) : 0;
    if (loaded.tried && present == loaded.present && modified == loaded.modified &&
        size == loaded.size)
        return;
    loaded.tried = true;
    loaded.present = present;
    loaded.modified = modified;
    loaded.size = size;
    platform::data::Dataset rows;
    try {
        if (!present)
            throw std::runtime_error("missing");
        rows.LoadFromFile(path);
        if (notices_ != nullptr)
            notices_->ReportReadable(path);
    } catch (const std::exception& error) {
        if (present && notices_ != nullptr)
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
