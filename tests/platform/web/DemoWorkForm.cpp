/*
 * Builds the demo's work page as a tree of controls and wires each control's event to a lambda
 * that reports what happened through Show, so a test can fire a control and read the result text.
 * The constructor adds the labels and the inputs region, then calls BuildInputs, BuildNavigation,
 * BuildEnding and BuildData in that order. BuildData binds a grid, a navigator, an edit and a
 * combo box to one dataset, the people table in the current session's DemoSessionData. Handlers
 * and OnRender reach shared state through Data() and through the DemoController that this data may
 * point to, and ThreadName lets handlers report which thread ran them.
 */
#include "DemoApplication.h"

#include "web/CurrentSession.h"

#include <chrono>
#include <thread>

#include <pthread.h>

namespace demo {

using namespace platform::web;

namespace {

// Reads the data of the session current on the calling thread and dereferences it unchecked, so
// callers need a current session whose data is a DemoSessionData. BuildData calls it while the
// form is being constructed, so the form must be built while its session is current.
DemoSessionData& Data() {
    return *CurrentSession()->DataAs<DemoSessionData>();
}

std::string ThreadName() {
    // The buffer starts empty, so a failed pthread_getname_np call yields an empty name. Its 32
    // bytes exceed the 16 bytes Linux allows for a thread name.
    char name[32] = "";
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return name;
}

} // namespace

DemoWorkForm::DemoWorkForm(std::string name) : Form(std::move(name)) {
    SetTitle("Demo work");
    // Add returns a reference to the new child, and its address is kept so that handlers and
    // OnRender can reach the label later.
    lblWelcome = &Add<Label>("lblWelcome");
    lblWelcome->SetBounds(10, 30, 400, 20);
    lblResult = &Add<Label>("lblResult");
    lblResult->SetBounds(10, 55, 600, 20);
    auto& raw = Add<Label>("lblRaw");
    // With raw HTML on, the caption's tags are meant as markup. The id rawBold gives a test an
    // element to look for.
    raw.SetRawHtml(true);
    raw.SetCaption("<b id=\"rawBold\">raw</b>");
    raw.SetBounds(420, 30, 100, 20);

    auto& inputs = Add<Region>("RegionInputs");
    inputs.SetBounds(10, 80, 600, 200);
    // The inputs go inside this region, while the controls added in BuildNavigation and
    // BuildEnding are added to the form itself.
    BuildInputs(inputs);
    BuildNavigation();
    BuildEnding();
    BuildData();
}

void DemoWorkForm::BuildData() {
    auto& region = Add<Region>("RegionData");
    region.SetBounds(10, 460, 500, 200);
    // The grid, the navigator and both bound controls all point at this one session-held dataset,
    // and the click lambdas capture it by reference, so the dataset must outlive the form.
    auto& people = Data().people;
    dbgPeople = &region.Add<DBGrid>("dbgPeople");
    dbgPeople->SetBounds(0, 0, 400, 120);
    dbgPeople->SetDataset(&people);
    dbgPeople->SetRowLimit(3);
    dbgPeople->SetCurrentRowColor("aqua");
    dbgPeople->SetShowIndicator(true);
    auto& name = dbgPeople->AddColumn("Name", "Name");
    // Each Name cell links by its record's Row_ID value, and that value reaches the handler, which
    // locates the row before reading the name.
    name.linkField = "Row_ID";
    name.OnClick = [this, &people](const std::string& rowId) {
        people.Locate("Row_ID", rowId);
        Show("row " + people.FieldByName("Name").AsString());
    };
    auto& city = dbgPeople->AddColumn("City", "City");
    city.OnTitleClick = [this, &people](DBGridColumn& column) {
        // The index is named after the clicked column's field, so clicking the City title adds and
        // selects byCity and then shows "sorted City".
        people.AddIndex("by" + column.fieldName, {{column.fieldName}});
        people.SetIndexName("by" + column.fieldName);
        Show("sorted " + column.fieldName);
    };
    dbgPeople->OnRenderCell = [](DBGridCell& cell) {
        // Only cells past row 0, in column 1, whose record's City is Rome get new text; such a
        // cell shows "Rome!" instead of "Rome".
        if (cell.row > 0 && cell.column == 1 && cell.value("City") == "Rome")
            cell.text = "Rome!";
    };

    navPeople = &region.Add<DBNavigator>("navPeople");
    navPeople->SetBounds(0, 130, 400, 25);
    navPeople->SetDataset(&people);
    navPeople->SetConfirmation(NavButton::Delete, "Are you sure you want to delete this record?");
    navPeople->SetPictures(NavButton::First, "/files/navfirst.gif", "/files/navfirstd.gif");
    navPeople->AfterAction = [this](NavButton button) {
        // The button is reported as its numeric enum value, not by name.
        Show("nav " + std::to_string(static_cast<int>(button)));
    };
    auto& nameEdit = region.Add<DBEdit>("dbeName");
    nameEdit.Bind(&people, "Name");
    nameEdit.SetBounds(0, 160, 150, 21);
    auto& cityCombo = region.Add<DBComboBox>("dbcCity");
    cityCombo.SetItems({"Oslo", "Rome", "Paris"});
    cityCombo.Bind(&people, "City");
    cityCombo.SetBounds(160, 160, 100, 21);
}

void DemoWorkForm::BuildInputs(Region& region) {
    eText = &region.Add<Edit>("eText");
    eText->SetBounds(5, 5, 200, 21);
    mNotes = &region.Add<Memo>("mNotes");
    mNotes->SetBounds(5, 30, 200, 60);
    ckFlag = &region.Add<CheckBox>("ckFlag");
    ckFlag->SetCaption("Flag");
    ckFlag->SetBounds(220, 5, 100, 20);
    ckFlag->OnClick = [this](Component&) {
        // Checked() is read when the handler runs, so the text reports the box's state after the
        // click.
        Show(std::string("flag clicked ") + (ckFlag->Checked() ? "on" : "off"));
    };
    ckQuiet = &region.Add<CheckBox>("ckQuiet");
    ckQuiet->SetCaption("Quiet");
    ckQuiet->SetBounds(220, 30, 100, 20);
    cbChoice = &region.Add<ComboBox>("cbChoice");
    cbChoice->SetItems({"Alpha", "Beta", "Gamma"});
    cbChoice->SetBounds(330, 5, 120, 21);
    cbChoice->OnChange = [this](Component&) { Show("choice " + cbChoice->SelectedText()); };
    lbList = &region.Add<ListBox>("lbList");
    lbList->SetItems({"One", "Two", "Three"});
    lbList->SetBounds(330, 30, 120, 60);

    auto& apply = region.Add<Button>("btnApply");
    apply.SetCaption("Apply");
    apply.SetBounds(5, 100, 75, 25);
    apply.OnClick = [this](Component&) {
        // Every input's state is joined in a fixed order, for example
        // "text=hi;notes=;flag=1;quiet=0;choice=…". The two ItemIndex values appear as numbers,
        // not item texts.
        Show("text=" + eText->Text() + ";notes=" + mNotes->Text() +
             ";flag=" + (ckFlag->Checked() ? "1" : "0") + ";quiet=" +
             (ckQuiet->Checked() ? "1" : "0") + ";choice=" + std::to_string(cbChoice->ItemIndex()) +
             ";list=" + std::to_string(lbList->ItemIndex()));
    };
    auto& hidden = region.Add<Button>("btnHidden");
    // A handler is still set on the hidden button, the disabled button and the button inside the
    // hidden region, so any event that reached them would show in the result.
    hidden.SetVisible(false);
    hidden.OnClick = [this](Component&) { Show("hidden fired"); };
    auto& disabled = region.Add<Button>("btnDisabled");
    disabled.SetCaption("Disabled");
    disabled.SetEnabled(false);
    disabled.SetBounds(90, 100, 75, 25);
    disabled.OnClick = [this](Component&) { Show("disabled fired"); };
    auto& hiddenRegion = region.Add<Region>("RegionHidden");
    hiddenRegion.SetVisible(false);
    hiddenRegion.Add<Button>("btnInHidden").OnClick = [this](Component&) { Show("inner fired"); };

    auto& image = region.Add<Image>("imgClick");
    image.SetPictureFile("pics/arrow.gif");
    // The quotes in the alt text give the rendered attribute something to escape.
    image.SetAltText("Arrow \"pointer\"");
    image.SetTag(7);
    image.SetBounds(180, 100, 20, 20);
    // The handler reads the tag from the sender, so this image reports "image tag 7".
    image.OnClick = [this](Component& sender) { Show("image tag " + std::to_string(sender.Tag())); };
}

void DemoWorkForm::BuildNavigation() {
    menuMain = &Add<Menu>("menuMain");
    menuMain->SetBounds(0, 0, 600, 25);
    auto& file = menuMain->Add("miFile", "File");
    // The item's own caption is shown, so Open reports "menu Open".
    file.Add("miOpen", "Open").OnClick = [this](MenuItem& item) { Show("menu " + item.Caption()); };
    auto& secret = file.Add("miSecret", "Secret");
    secret.SetVisible(false);
    secret.OnClick = [this](MenuItem&) { Show("menu secret"); };
    menuMain->Add("miAbout", "About").OnClick = [this](MenuItem& item) {
        Show("menu " + item.Caption());
    };

    tvTree = &Add<TreeView>("tvTree");
    tvTree->SetBounds(620, 80, 160, 200);
    auto& music = tvTree->Add("tvMusic", "Music");
    music.SetExpanded(true);
    // Tree clicks report the caption and the tag, for example "tree Jazz tag 2". Items left
    // untagged report whatever Tag() returns by default.
    music.Add("tvRock", "Rock").SetTag(1);
    music.Add("tvJazz", "Jazz").SetTag(2);
    tvTree->Add("tvPictures", "Pictures");
    tvTree->OnTreeItemClick = [this](TreeItem& item) {
        Show("tree " + item.Caption() + " tag " + std::to_string(item.Tag()));
    };

    gridPeople = &Add<Grid>("gridPeople");
    gridPeople->SetBounds(10, 300, 400, 100);
    gridPeople->SetColumnCount(3);
    gridPeople->SetRowCount(3);
    for (int c = 0; c < 3; ++c) {
        // Row 0 holds the column titles; rows 1 and 2 hold data.
        gridPeople->Cell(0, c).header = true;
        gridPeople->Cell(0, c).text = std::vector<std::string>{"Name", "City", "Action"}[c];
    }
    // The angle brackets in this text give the page's escaping something to act on.
    gridPeople->SetCellText(1, 0, "Ann <admin>");
    gridPeople->SetCellText(1, 1, "Oslo");
    gridPeople->SetCellText(2, 0, "Bob");
    gridPeople->SetCellText(2, 1, "Rome");
    auto& rowButton = Add<Button>("btnRow1");
    rowButton.SetCaption("Row 1");
    rowButton.OnClick = [this](Component&) { Show("row button"); };
    // The button is added to the form and also placed in cell (1,2) of the grid.
    gridPeople->SetCellControl(1, 2, &rowButton);
    // Only this cell is marked raw, so its tags are meant as markup while the other cells' text is
    // not.
    gridPeople->Cell(2, 2).rawHtml = true;
    gridPeople->Cell(2, 2).text = "<i id=\"rawCell\">raw cell</i>";
    // The cell's current text is shown, so clicking (1,1) reports "cell 1,1 Oslo".
    gridPeople->OnCellClick = [this](int row, int column) {
        Show("cell " + std::to_string(row) + "," + std::to_string(column) + " " +
             gridPeople->Cell(row, column).text);
    };

    auto& link = Add<UrlLink>("lnkHelp");
    link.SetCaption("Help");
    link.SetUrl("/files/help.htm");
    // These Target fields describe the window the link opens in: its name, its size and no address
    // bar.
    link.Target().name = "helpwin";
    link.Target().width = 300;
    link.Target().height = 200;
    link.Target().addressBar = false;
    link.SetBounds(420, 300, 60, 20);
    auto& window = Add<UrlWindow>("wndHelp");
    window.SetUrl("/files/help.htm");
    window.SetBounds(420, 330, 200, 100);

    auto& timer = Add<Timer>("tmrKeepAlive");
    // The interval of 600001 ms is one millisecond past ten minutes.
    timer.SetIntervalMs(600001);
    timer.OnTimer = [this](Component&) {
        // The counter lives in the session data, not the form, and is incremented before printing,
        // so the first tick shows "timer 1".
        Show("timer " + std::to_string(++Data().timerTicks));
    };
}

void DemoWorkForm::BuildEnding() {
    auto& end = Add<Button>("btnEnd");
    end.SetCaption("End");
    end.SetBounds(10, 420, 75, 25);
    end.OnClick = [](Component&) { CurrentSession()->Terminate("Goodbye <friend>"); };
    auto& redirect = Add<Button>("btnRedirect");
    redirect.SetCaption("Sign out");
    redirect.SetBounds(90, 420, 75, 25);
    redirect.OnClick = [](Component&) {
        CurrentSession()->TerminateAndRedirect("/files/logout.htm");
    };
    auto& second = Add<Button>("btnSecond");
    second.SetCaption("Second");
    second.SetBounds(170, 420, 75, 25);
    second.OnClick = [](Component&) { CurrentSession()->ShowOnly<DemoSecondForm>(); };
    auto& hold = Add<Button>("btnHold");
    hold.SetCaption("Hold");
    hold.OnClick = [this](Component&) {
        // inEvent is true only while this handler blocks in WaitForRelease. Nothing is shown until
        // the controller releases it.
        Data().inEvent = true;
        Data().controller->WaitForRelease();
        Data().inEvent = false;
        Show("held");
    };
    // Say which thread ran them: one that does next to nothing, one that sleeps.
    Add<Button>("btnThread").OnClick = [this](Component&) { Show("ran on " + ThreadName()); };
    // As quick as btnThread, but marked as an event that must never run on an I/O thread.
    auto& onWorkers = Add<Button>("btnThreadOnWorkers");
    // The event is marked as one that must never run on an I/O thread; its body is otherwise the
    // same as btnThread's.
    onWorkers.SetStaysOnWorkers(true);
    onWorkers.OnClick = [this](Component&) { Show("ran on " + ThreadName()); };
    Add<Button>("btnSleep").OnClick = [this](Component&) {
        // The 1 ms sleep makes this event block, unlike the event of btnThread.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Show("slept on " + ThreadName());
    };
    auto& others = Add<Button>("btnEndOthers");
    others.SetCaption("Disconnect others");
    others.SetBounds(250, 420, 120, 25);
    // The current session is passed in so that the controller can end every session except this
    // one.
    others.OnClick = [](Component&) { Data().controller->EndOtherSessions(*CurrentSession()); };
}

void DemoWorkForm::OnRender() {
    lblWelcome->SetCaption("Welcome, " + Data().userName);
    // Every step after the welcome caption needs the controller, so a render without one stops
    // here.
    DemoController* controller = Data().controller;  // none when a test renders the form alone
    if (controller == nullptr)
        return;
    if (controller->slowRenders)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // exchange(false) reads the flag and clears it in one step, so only one render acts on each
    // request, even when renders run concurrently.
    if (controller->endOthersOnRender.exchange(false))
        controller->EndOtherSessions(*CurrentSession());
    // The render's thread name is recorded on each render that has a controller.
    controller->NoteRenderThread(ThreadName());
}

} // namespace demo
