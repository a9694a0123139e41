/*
 * GridController fills one 200-row table when it is built, and each new session gets its own clone
 * of that table inside a BenchSession. The start form GridPage binds its grid and its link handler
 * to that clone. A click in one session therefore moves only that session's cursor, and the shared
 * table is never touched after construction.
 */
#pragma once
// The page the web benches post back: a 200-row data grid of three columns, one of them a
// link per row, and a Refresh button, over one table that every session clones.

#include "web/Button.h"
#include "web/DBGrid.h"
#include "web/Session.h"
#include "web/WebController.h"

#include <memory>
#include <string>

namespace bench {

using namespace platform::web;

struct BenchSession : SessionObject {
    platform::data::Dataset rows;
};

class GridPage : public Form {
public:
    explicit GridPage(platform::data::Dataset& rows) : Form("GridPage") {
        auto& grid = Add<DBGrid>("dbgRows");
        grid.SetDataset(&rows);
        grid.SetFromStart(true);
        grid.SetBounds(10, 40, 900, 0);
        grid.AddColumn("Song", "Song").linkField = "Row_ID";
        // The link column passes the clicked row's Row_ID, and Locate moves this session's clone
        // to that row. The lambda holds a reference to the clone, which the session's BenchSession
        // keeps alive.
        grid.Columns().back().OnClick = [&rows](const std::string& id) { rows.Locate("Row_ID", id); };
        grid.AddColumn("Artist", "Artist");
        grid.AddColumn("Album", "Album");
        auto& refresh = Add<Button>("btnRefresh");
        refresh.SetCaption("Refresh");
        // The handler is empty, so a click on Refresh only posts the page back and redraws the
        // grid.
        refresh.OnClick = [](Component&) {};
    }
};

class GridController : public WebController {
public:
    GridController() {
        using platform::data::FieldDef;
        table.CreateDataSet({FieldDef::AutoIncrement("Row_ID"), FieldDef::String("Song", 100),
                             FieldDef::String("Artist", 100), FieldDef::String("Album", 100)});
        for (int i = 0; i < 200; ++i) {
            table.Append();
            // Song and Artist values hold "&" and "<", so every rendered row carries characters
            // that have to be escaped in the page.
            table.FieldByName("Song").SetString("Song number " + std::to_string(i) + " & more");
            table.FieldByName("Artist").SetString("Artist <" + std::to_string(i % 17) + ">");
            table.FieldByName("Album").SetString("Album " + std::to_string(i % 23));
            table.Post();
        }
    }
    void OnNewSession(Session& session) override {
        auto data = std::make_unique<BenchSession>();
        data->rows = table.Clone();
        session.SetData(std::move(data));
    }
    // DataAs<BenchSession> expects OnNewSession to have stored the session data first, so this
    // must run after it for the same session.
    std::unique_ptr<Form> CreateStartForm(Session& session) override {
        return std::make_unique<GridPage>(session.DataAs<BenchSession>()->rows);
    }

    platform::data::Dataset table;
};

} // namespace bench
