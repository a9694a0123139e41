// What the controls write for their look: fonts as CSS, the selected-item classes of menus,
// grid title classes, the focused control, check box captions and pictures at their own size.
#include "web/Button.h"
#include "web/DBGrid.h"
#include "web/Edit.h"
#include "web/Font.h"
#include "web/Form.h"
#include "web/Image.h"
#include "web/Label.h"
#include "web/Menu.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace platform::web {
namespace {

// Each row is one font and the exact text FontDeclarations must return for it; `what` names the
// row in a failure message.
struct FontCase {
    const char* what;
    const char* name;
    int size;
    int styleBits;  // 1 bold, 2 italic, 4 underline, 8 strike-out
    const char* color;
    const char* css;
};

// Builds a Font from plain values so each table row fits on one line; the style flags go in as one
// bit set through SetStyleBits.
Font FontOf(const char* name, int size, int styleBits, const char* color) {
    Font font;
    font.name = name;
    font.size = size;
    font.SetStyleBits(styleBits);
    font.color = color;
    return font;
}

TEST(FontDeclarations, WriteEachSetPartAndNothingElse) {
    // The rows fix the order of the declarations (family, size, weight, style, decoration,
    // colour), show that underline and strike-out share one text-decoration, and show that quotes,
    // semicolons, braces and colons are dropped from a name, so "Ar\";}x{color:red;ial" becomes
    // "Arxcolorredial" inside a single family declaration.
    const FontCase cases[] = {
        {"nothing set", "", 0, 0, "", ""},
        {"name and size", "Arial", 8, 0, "", "font-family:\"Arial\";font-size:8pt;"},
        {"bold and colour", "", 0, 1, "red", "font-weight:bold;color:red;"},
        {"all four styles", "", 0, 15, "", "font-weight:bold;font-style:italic;text-decoration:underline line-through;"},
        {"strike-out alone", "", 0, 8, "", "text-decoration:line-through;"},
        {"a name cannot end the declaration", "Ar\";}x{color:red;ial", 0, 0, "", "font-family:\"Arxcolorredial\";"},
        {"a name of blanks is none", "   ", 0, 0, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontDeclarations(FontOf(c.name, c.size, c.styleBits, c.color)), c.css) << c.what;
}

// Renders one component alone at absolute placement into a fresh context and returns the HTML
// written.
std::string Rendered(Component& component) {
    RenderContext context;
    component.Render(context, Placement::Absolute);
    return context.TakeHtml();
}

TEST(ControlLook, ALabelWritesItsFontInItsStyle) {
    Label label("lblError");
    label.SetCaption("Invalid");
    label.SetFont(FontOf("Arial", 0, 1, "red"));
    // Inside the style attribute the family's quotes come out as &quot;, so this text differs from
    // what FontDeclarations returns.
    EXPECT_NE(Rendered(label).find("font-family:&quot;Arial&quot;;font-weight:bold;color:red;"), std::string::npos)
        << Rendered(label);
}

TEST(ControlLook, MenuItemsCarryTheirSelectedClassForThePointer) {
    Menu menu("menu");
    menu.SetItemCssClass("Bar");
    menu.SetSelectedItemCssClass("BarSelected");
    menu.SetSubItemCssClass("Sub");
    auto& options = menu.Add("miOptions", "Options");
    options.Add("miSetup", "Setup");
    const std::string html = Rendered(menu);
    // With a selected class set, the top-level item gets enter and leave handlers that call hvSel,
    // and its span carries both the plain and the selected class in data attributes.
    EXPECT_NE(html.find("<li onmouseenter=\"hvSel(this,true)\" onmouseleave=\"hvSel(this,false)\"><span "
                        "class=\"Bar\" data-hv-item=\"Bar\" data-hv-sel=\"BarSelected\">Options</span>"),
              std::string::npos)
        << html;
    // Without a selected class the drop-down's items stay as they were.
    EXPECT_NE(html.find("<li><a href=\"#\" class=\"Sub\" onclick="), std::string::npos) << html;
}

TEST(ControlLook, TheGridsTitleRowHasItsClass) {
    DBGrid grid("grid");
    grid.AddColumn("Song", "Song");
    grid.SetTitleCssClass("DataGridTitleFont");
    // The class goes on the title row's tr, and each column title is written in a th.
    EXPECT_NE(Rendered(grid).find("<tr class=\"DataGridTitleFont\"><th>Song</th>"), std::string::npos) << Rendered(grid);
}

// A grid without a render-cell hook writes its cells on a shorter path; they must come out as
// the hooked path writes them: links, widths, escaping and empty cells alike.
TEST(ControlLook, AGridWritesTheSameCellsWithOrWithoutARenderCellHook) {
    using platform::data::FieldDef;
    // The four rows cover escaping of &, double quotes, < and > and an apostrophe, an empty song,
    // an empty link id and a plain row.
    platform::data::Dataset rows;
    rows.CreateDataSet({FieldDef::String("Row_ID", 10), FieldDef::String("Song", 40), FieldDef::String("Artist", 40)});
    const std::vector<std::array<const char*, 3>> values = {
        {"1", "Tom & \"Jerry\" <live>", "It's"}, {"2", "", "nobody"}, {"", "no id", ""}, {"4", "plain", "x"}};
    for (const auto& [id, song, artist] : values) {
        rows.Append();
        rows.FieldByName("Row_ID").SetString(id);
        rows.FieldByName("Song").SetString(song);
        rows.FieldByName("Artist").SetString(artist);
        rows.Post();
    }
    // Each call builds a new grid over the same rows, so the hook is the only difference; the
    // Missing column names a field the dataset lacks, and the Artist width holds a semicolon.
    auto render = [&rows](bool hooked) {
        DBGrid grid("dbgSongs");
        grid.SetDataset(&rows);
        grid.SetFromStart(true);
        auto& song = grid.AddColumn("Song", "Song");
        song.linkField = "Row_ID";
        song.width = "40%";
        song.OnClick = [](const std::string&) {};
        grid.AddColumn("Artist", "Artist").width = "10em;x";
        grid.AddColumn("Missing", "NoSuchField");
        if (hooked)
            grid.OnRenderCell = [](DBGridCell&) {};
        return Rendered(grid);
    };
    const std::string plain = render(false);
    EXPECT_EQ(plain, render(true));
    EXPECT_NE(plain.find("Tom &amp; &quot;Jerry&quot; &lt;live&gt;</a></td>"), std::string::npos) << plain;
    EXPECT_NE(plain.find("<td style=\"width:40%\"><a href=\"#\" onclick="), std::string::npos) << plain;
    // An empty value, such as row 2's song, is written as &nbsp; in its cell.
    EXPECT_NE(plain.find("<td>&nbsp;</td>"), std::string::npos) << plain;
}

TEST(ControlLook, OnlyTheFormsActiveControlHasTheFocus) {
    Form form("page");
    auto& name = form.Add<Edit>("eUsername");
    auto& password = form.Add<Edit>("ePassword");
    // Only the edit set as active is written with autofocus; the other edit on the same form is
    // not.
    form.SetActiveControl(name);
    EXPECT_NE(Rendered(name).find(" autofocus"), std::string::npos);
    EXPECT_EQ(Rendered(password).find(" autofocus"), std::string::npos);
}

TEST(ControlLook, ACheckBoxCaptionKeepsItsBlanks) {
    CheckBox box("ckRepeat");
    box.SetCaption("Repeat     ");
    // white-space:pre keeps the five trailing blanks of the caption in the rendered label.
    EXPECT_NE(Rendered(box).find("style=\"white-space:pre\">Repeat     </label>"), std::string::npos) << Rendered(box);
}

TEST(ControlLook, APictureAtItsOwnSizeTakesClicksInItsBoundsOnly) {
    Image picture("key");
    picture.SetPictureUrl("/files/RemTemp/0chb_1.gif");
    // The expected style below reads these as left 31, top 120, width 20 and height 18.
    picture.SetBounds(31, 120, 20, 18);
    picture.SetOwnSize(true);
    picture.OnClick = [](Component&) {};
    const std::string html = Rendered(picture);
    // The box is the link; the picture inside has no size of its own and lets clicks through.
    EXPECT_NE(html.find("<a href=\"#\" onclick="), std::string::npos) << html;
    EXPECT_NE(html.find("id=\"key\" style=\"position:absolute;left:31px;top:120px;width:20px;height:18px;"),
              std::string::npos)
        << html;
    // pointer-events:none lets clicks on the picture fall through to the enclosing link, whose box
    // carries the bounds.
    EXPECT_NE(html.find("<img src=\"/files/RemTemp/0chb_1.gif\" alt=\"\" style=\"pointer-events:none;vertical-align:top\">"),
              std::string::npos)
        << html;
}

} // namespace
} // namespace platform::web
