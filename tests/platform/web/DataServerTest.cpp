// Data-bound components over HTTP: a grid on a Dataset, its link and title clicks, the
// navigator, and edits bound to fields.

#include "DemoServer.h"

#include <gtest/gtest.h>

#include <regex>

namespace demo {
namespace {

// Every test gets a new server and signs in as bob with the password "secret", so each starts on
// the work form in a session of its own.
class DataServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(browser.Start(), 200);
        ASSERT_EQ(browser.Click("RegionLogin.bbSignIn", "",
                                {{"RegionLogin.eUsername", "bob"},
                                 {"RegionLogin.ePassword", "secret"}}),
                  200);
    }
    bool PageHas(const std::string& text) const {
        return browser.Page().find(text) != std::string::npos;
    }
    // The texts of the grid's data cells in column 1 (names), in order.
    std::vector<std::string> ShownNames() const {
        // The page is cut from the grid's id to the next </table>, so links in other tables are
        // not counted; the pattern takes links that post "0,<digits>" to the grid and captures
        // their text, which is still escaped.
        const auto start = browser.Page().find("id=\"RegionData.dbgPeople\"");
        const auto end = browser.Page().find("</table>", start);
        const std::string table = browser.Page().substr(start, end - start);
        static const std::regex link(R"re(return hvPost\(&#39;RegionData.dbgPeople&#39;,&#39;0,\d+&#39;\)">([^<]*)</a>)re");
        std::vector<std::string> names;
        for (std::sregex_iterator it(table.begin(), table.end(), link), last; it != last; ++it)
            names.push_back((*it)[1]);
        return names;
    }

    // server is declared before browser, so it is built first and its port exists when browser is
    // constructed.
    DemoServer server;
    DemoBrowser browser{server.Port()};
};

TEST_F(DataServer, GridShowsRowLimitFromTheCurrentRowAndEscapes) {
    // Only three of the five rows are shown, starting at the current row, and the name "Bob <b>"
    // comes out escaped.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Ann", "Bob &lt;b&gt;", "Cid"}));
    // The current row is marked by an aqua background and a ► in its first cell.
    EXPECT_TRUE(PageHas("<tr style=\"background-color:aqua\"><td>&#9658;</td>"));
    EXPECT_TRUE(PageHas("<td>Rome!</td>"));  // the render-cell hook saw the row's City
    EXPECT_FALSE(PageHas("Bob <b>"));
}

TEST_F(DataServer, LinkClickPassesTheRowsLinkValueNeverTheText) {
    // "0,2" names column 0 and the row whose link value is 2, which is Bob's Row_ID.
    browser.Click("RegionData.dbgPeople", "0,2");
    EXPECT_EQ(ResultText(browser.Page()), "row Bob &lt;b&gt;");
    // The grid now starts at that row.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Bob &lt;b&gt;", "Cid", "Dot"}));
    // A row that does not exist, another column, a non-number, a name and a bare number all leave
    // the label as the last click set it, so none of them reached the handler.
    for (const char* argument : {"0,9", "1,1", "0,x", "Ann", "7"}) {
        browser.Click("RegionData.dbgPeople", argument);
        EXPECT_EQ(ResultText(browser.Page()), "row Bob &lt;b&gt;") << argument;
    }
}

TEST_F(DataServer, TitleClickSortsThisSessionOnly) {
    // "t1" is a title click on column 1. Sorting by City puts Ann and Dot (Oslo) before Cid
    // (Paris).
    browser.Click("RegionData.dbgPeople", "t1");
    EXPECT_EQ(ResultText(browser.Page()), "sorted City");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Ann", "Dot", "Cid"}));
    // In City order Bob (Rome) would not be among the first three rows, so finding him on another
    // session's page shows that its order is unchanged.
    DemoBrowser other(server.Port());
    ASSERT_EQ(other.Start(), 200);
    other.Click("RegionLogin.bbSignIn", "", {{"RegionLogin.eUsername", "x"}, {"RegionLogin.ePassword", "secret"}});
    EXPECT_NE(other.Page().find(">Bob &lt;b&gt;</a>"), std::string::npos);
}

TEST_F(DataServer, NavigatorMovesAndRefusesWhatItCannotDo) {
    // On the first row the First button shows the disabled picture navfirstd.gif.
    EXPECT_TRUE(PageHas("<img src=\"/files/navfirstd.gif\""));  // disabled on the first row
    EXPECT_TRUE(PageHas("if(!confirm(\\u0027Are you sure") || PageHas("if(!confirm(&#39;Are you sure you want to delete this record?&#39;))"));
    // The arguments are the navigator's button numbers, as noted beside each click. Prior on the
    // first row leaves the label empty.
    browser.Click("RegionData.navPeople", "1");  // Prior on the first row
    EXPECT_EQ(ResultText(browser.Page()), "");
    browser.Click("RegionData.navPeople", "2");  // Next
    EXPECT_EQ(ResultText(browser.Page()), "nav 2");
    EXPECT_EQ(ShownNames().front(), "Bob &lt;b&gt;");
    browser.Click("RegionData.navPeople", "3");  // Last
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Eve"}));
    // After Last the label reads "nav 3", and it still does after this click, so Post without an
    // edit in progress did not reach the handler.
    browser.Click("RegionData.navPeople", "7");  // Post while browsing
    EXPECT_EQ(ResultText(browser.Page()), "nav 3");
    EXPECT_TRUE(PageHas("<a href=\"#\" onclick=\"return hvPost(&#39;RegionData.navPeople&#39;,&#39;0&#39;)\"><img src=\"/files/navfirst.gif\""));
}

TEST_F(DataServer, BoundEditAndComboStoreIntoTheRowOnPost) {
    EXPECT_TRUE(PageHas("name=\"RegionData.dbeName\" value=\"Ann\""));
    // The combo's option values are indexes: Oslo is 0, and "2" selects Paris.
    EXPECT_TRUE(PageHas("<option value=\"0\" selected>Oslo</option>"));
    browser.Click("RegionData.navPeople", "7",
                  {{"RegionData.dbeName", "Anna"}, {"RegionData.dbcCity", "2"}});
    EXPECT_EQ(ResultText(browser.Page()), "nav 7");
    EXPECT_EQ(ShownNames().front(), "Anna");
    EXPECT_TRUE(PageHas("<option value=\"2\" selected>Paris</option>"));
    // The shared table has the change.
    auto view = server.Controller().people.Clone();
    ASSERT_TRUE(view.Locate("Row_ID", "1"));
    EXPECT_EQ(view.FieldByName("Name").AsString(), "Anna");
    EXPECT_EQ(view.FieldByName("City").AsString(), "Paris");

    // Insert, type, cancel: nothing is added.
    browser.Click("RegionData.navPeople", "4");
    browser.Click("RegionData.navPeople", "8", {{"RegionData.dbeName", "Ghost"}});
    // Still the five rows the controller's constructor appended.
    EXPECT_EQ(server.Controller().people.Clone().RecordCount(), 5);
}

} // namespace
} // namespace demo
