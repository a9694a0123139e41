// The administration page's access list: the grid, the edit controls and the navigator over
// IPMan.xml. Every change goes to the file at once, as one load-change-save under the file's
// update lock, so two administrators (or a ban meanwhile) never undo each other's rows.
#include "FormAdmin.h"

#include "AccessList.h"
#include "AccessListFile.h"
#include "DataModule.h"
#include "ServerController.h"

#include "files/PathNames.h"
#include "web/DBControls.h"
#include "web/DBGrid.h"
#include "web/DBNavigator.h"
#include "web/Image.h"
#include "web/ShownRow.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace web = platform::web;
using platform::data::Dataset;

namespace {

std::vector<platform::data::FieldDef> AccessListColumns() {
    using platform::data::FieldDef;
    return {FieldDef::AutoIncrement("ID"), FieldDef::String("IP", 30), FieldDef::String("Access", 10)};
}

// A row of the page's copy, as the file knows it: by its ID, or by its address in a list
// written without IDs.
struct RowKey {
    std::string id;
    std::string ip;
};

// Moves to the row `key` names, holding the address the page showed for it.
bool LocateRow(Dataset& list, const RowKey& key) {
    if (!key.id.empty() && list.FieldIndex("ID"))
        return list.Locate("ID", key.id) && list.FieldByName("IP").AsString() == key.ip;
    return !key.ip.empty() && list.Locate("IP", key.ip);
}

// The row a change names was changed or removed in the file since the page read it: the
// change is not written.
struct RowGoneFromFile : std::runtime_error {
    RowGoneFromFile() : std::runtime_error("row gone") {}
};

std::string IdOf(Dataset& list) {
    return list.FieldIndex("ID") ? list.FieldByName("ID").AsString() : std::string();
}

// The current row as stored, not as being edited.
RowKey StoredKey(Dataset& list) {
    if (list.RecordCount() == 0)
        return {};
    const auto row = list.VisibleRow(static_cast<std::size_t>(list.RecNo() - 1));
    const auto id = list.FieldIndex("ID");
    const auto ip = list.FieldIndex("IP");
    return {id ? row.AsString(*id) : std::string(), ip ? row.AsString(*ip) : std::string()};
}

std::string Trimmed(const std::string& text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

void CheckAddress(const std::string& ip) {
    if (!IsAccessListAddress(ip))
        throw std::runtime_error("\"" + ip +
                                 "\" is not an IP address the access list understands. Write four "
                                 "numbers 0-255, such as 192.168.1.20; a 0 stands for any number "
                                 "(192.168.1.0 is every address 192.168.1.x).");
}

constexpr std::pair<web::NavButton, const char*> kNavPictures[] = {
    {web::NavButton::First, "navfirst"},   {web::NavButton::Prior, "navprior"},
    {web::NavButton::Next, "navnext"},     {web::NavButton::Last, "navlast"},
    {web::NavButton::Insert, "navinsert"}, {web::NavButton::Delete, "navdelete"},
    {web::NavButton::Edit, "navedit"},     {web::NavButton::Post, "navpost"},
    {web::NavButton::Cancel, "navcancel"},
};

} // namespace

void TFormAdmin::SetUpIPNavigator() {
    cdsIP.CreateDataSet(AccessListColumns());
    IWDBNavigator1.SetDataset(&cdsIP);
    IWDBNavigator1.SetConfirmation(web::NavButton::Delete, "Are you sure you want to delete this record?");
    IWDBNavigator1.SetConfirmation(web::NavButton::Post, "Are you sure you want to update this record?");
    IWDBNavigator1.SetConfirmation(web::NavButton::Cancel,
                                   "Are you sure you want to cancel your changes to this record?");
    // The buttons' pictures when the installation has them; captions otherwise.
    const std::string files = SessionData().Controller().Paths().FilesPath;
    for (const auto& [button, name] : kNavPictures) {
        const std::string enabled = std::string(name) + ".gif";
        const std::string disabled = std::string(name) + "d.gif";
        if (platform::files::ExistsNoCase(files + enabled) && platform::files::ExistsNoCase(files + disabled))
            IWDBNavigator1.SetPictures(button, web::FilesUrl(enabled), web::FilesUrl(disabled));
    }
    IWDBNavigator1.BeforeAction = [this](web::NavButton button) { IPListBeforeAction(button); };
    IWDBNavigator1.AfterAction = [this](web::NavButton button) { IPListAfterAction(button); };
}

void TFormAdmin::LoadIPList() {
    const auto file = AccessListPath();
    if (!platform::files::ExistsNoCase(file))
        return;
    try {
        Dataset list;
        list.LoadFromFile(platform::files::ResolveNoCase(file));
        cdsIP = std::move(list);
    } catch (const std::exception&) {
        // The grid keeps what it showed; a change then fails on the file and says so.
    }
}

void TFormAdmin::IPListBeforeAction(web::NavButton button) {
    if (!IsAdministrator())
        throw std::runtime_error("Access denied");
    FPendingChange = nullptr;
    if (button == web::NavButton::Post) {
        const std::string ip = Trimmed(web::CurrentFieldText(&cdsIP, "IP"));
        CheckAddress(ip);
        const std::string access = web::CurrentFieldText(&cdsIP, "Access");
        if (access != "Allow" && access != "Block")
            throw std::runtime_error("Choose Allow or Block for " + ip + ".");
        web::StoreFieldText(cdsIP, "IP", ip);
        const bool inserting = cdsIP.CurrentState() == Dataset::State::Insert;
        const RowKey key = inserting ? RowKey{} : StoredKey(cdsIP);
        FPendingChange = [inserting, key, ip, access](Dataset& list) {
            if (inserting)
                list.Append();
            else if (LocateRow(list, key))
                list.Edit();
            else
                throw RowGoneFromFile();
            list.FieldByName("IP").SetString(ip);
            list.FieldByName("Access").SetString(access);
            list.Post();
            return IdOf(list);
        };
    } else if (button == web::NavButton::Delete) {
        const RowKey key = StoredKey(cdsIP);
        FPendingChange = [key](Dataset& list) {
            if (!LocateRow(list, key))
                throw RowGoneFromFile();
            list.Delete();
            return std::string();
        };
    }
}

void TFormAdmin::IPListAfterAction(web::NavButton button) {
    if (button == web::NavButton::Insert)
        cdsIPAfterInsert();
    if (FPendingChange)
        SaveIPList(std::exchange(FPendingChange, nullptr));
}

void TFormAdmin::cdsIPAfterInsert() {
    cdsIP.FieldByName("Access").SetString("Allow");
}

void TFormAdmin::SaveIPList(const IPListChange& change) {
    const int position = cdsIP.Active() ? cdsIP.RecNo() : 0;
    std::string shown;
    // A list that exists but cannot be read is not replaced: the load fails and says so.
    try {
        platform::data::UpdateOrCreateFile(platform::files::ResolveNoCase(AccessListPath()),
                                           AccessListColumns(),
                                           [&](Dataset& list) { shown = change(list); });
    } catch (const RowGoneFromFile&) {
        NoteDroppedClick(web::kDroppedClickLine);
    }
    LoadIPList();
    if (!shown.empty() && cdsIP.FieldIndex("ID") && cdsIP.Locate("ID", shown))
        return;
    if (cdsIP.RecordCount() > 0)
        cdsIP.SetRecNo(std::min(std::max(position, 1), cdsIP.RecordCount()));
}

void TFormAdmin::BlockAddress(const std::string& address) {
    CheckAddress(address);
    SaveIPList([&address](Dataset& list) {
        if (list.Locate("IP", address))
            list.Edit();
        else
            list.Append();
        list.FieldByName("IP").SetString(address);
        list.FieldByName("Access").SetString("Block");
        list.Post();
        return IdOf(list);
    });
}

void TFormAdmin::dbgIPColumns0Click(const std::string& ip) {
    // A row being edited is posted first, with the navigator's checks, as moving away posts it.
    if (cdsIP.CurrentState() == Dataset::State::Edit || cdsIP.CurrentState() == Dataset::State::Insert) {
        IPListBeforeAction(web::NavButton::Post);
        cdsIP.Post();
        IPListAfterAction(web::NavButton::Post);
    }
    // The grid names its rows by their addresses, as it showed them.
    if (!cdsIP.Locate("IP", ip))
        NoteDroppedClick(web::kDroppedClickLine);
}
