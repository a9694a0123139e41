// Components over HTTP: posted values reach them, events fire only for what was rendered
// visible and enabled, and everything is escaped unless marked raw.

#include "DemoServer.h"

#include <gtest/gtest.h>

namespace demo {
namespace {

// Each test gets its own DemoServer and a browser signed in as bob. The work form with
// RegionInputs is then the page under test, and results are read back from the rendered page
// through ResultText.
class ComponentServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(browser.Start(), 200);
        ASSERT_EQ(browser.Click("RegionLogin.bbSignIn", "",
                                {{"RegionLogin.eUsername", "bob"},
                                 {"RegionLogin.ePassword", "secret"}}),
                  200);
        // After sign-in the result text is empty. The tests below treat an empty result after a
        // click as proof that nothing fired.
        ASSERT_EQ(ResultText(browser.Page()), "");
    }
    bool PageHas(const std::string& text) const {
        // Searches the whole HTML, markup included, so a match may come from an attribute as well
        // as from visible text.
        return browser.Page().find(text) != std::string::npos;
    }

    // Declared before browser, so it is built first and the browser can take its port. Members are
    // destroyed in reverse order, so the browser goes first.
    DemoServer server;
    DemoBrowser browser{server.Port()};
};

TEST_F(ComponentServer, PostedValuesReachEveryInputBeforeTheEvent) {
    // Every input is posted together with the button's event. The result line lists each stored
    // value, which shows the values were applied before the click handler ran.
    browser.Click("RegionInputs.btnApply", "",
                  {{"RegionInputs.eText", "hello"},
                   {"RegionInputs.mNotes", "line 1\nline 2"},
                   {"RegionInputs.ckFlag", "on"},
                   {"RegionInputs.ckQuiet", "on"},
                   {"RegionInputs.cbChoice", "2"},
                   {"RegionInputs.lbList", "1"}});
    EXPECT_EQ(ResultText(browser.Page()),
              "text=hello;notes=line 1\nline 2;flag=1;quiet=1;choice=2;list=1");
    // ... and are rendered back.
    EXPECT_TRUE(PageHas("name=\"RegionInputs.eText\" value=\"hello\""));
    EXPECT_TRUE(PageHas(">line 1\nline 2</textarea>"));
    // The check box's rendered element carries the component name with a _box suffix.
    EXPECT_TRUE(PageHas("id=\"RegionInputs.ckFlag_box\" value=\"on\" checked"));
    // Posted index 2 renders the combo's Gamma option as selected, and index 1 renders the list's
    // Two.
    EXPECT_TRUE(PageHas("<option value=\"2\" selected>Gamma</option>"));
    EXPECT_TRUE(PageHas("<option value=\"1\" selected>Two</option>"));
    // A chosen combo box no longer offers the no-selection entry.
    EXPECT_FALSE(PageHas("-- No Selection --"));

    // Unticked boxes are absent from a post; indexes outside the lists are ignored.
    browser.Click("RegionInputs.btnApply", "",
                  {{"RegionInputs.eText", "hello"},
                   {"RegionInputs.cbChoice", "7"},
                   {"RegionInputs.lbList", "x"}});
    // In this post, ckFlag and ckQuiet are absent, so both read 0. cbChoice 7 and lbList x are
    // rejected, so choice and list stay 2 and 1. mNotes is not posted and keeps its earlier text.
    EXPECT_EQ(ResultText(browser.Page()),
              "text=hello;notes=line 1\nline 2;flag=0;quiet=0;choice=2;list=1");
}

TEST_F(ComponentServer, LongValuesArriveInMultipartPosts) {
    // Because the form declares multipart encoding, a browser may post a value far longer than a
    // URL-encoded body would comfortably carry.
    EXPECT_TRUE(PageHas("enctype=\"multipart/form-data\""));
    const std::string notes(50000, 'n');
    // PostMultipart goes around Click, so the token from the current page and the event name are
    // posted by hand as ordinary fields.
    ASSERT_EQ(browser.PostMultipart({{"_token", browser.Token()},
                                     {"_event", "RegionInputs.btnApply"},
                                     {"RegionInputs.mNotes", notes},
                                     {"RegionInputs.ckFlag", "on"}}),
              200);
    // Fields that were not posted keep their starting state: empty text, quiet off, and -1 for
    // both selections.
    EXPECT_EQ(ResultText(browser.Page()),
              "text=;notes=" + notes + ";flag=1;quiet=0;choice=-1;list=-1");
}

TEST_F(ComponentServer, ComboBoxOffersNoSelectionUntilChosenAndPostsOnChange) {
    EXPECT_TRUE(PageHas("<option value=\"-1\" selected>-- No Selection --</option>"));
    // The combo is its own event source. Posted index 1 maps to item Beta.
    browser.Click("RegionInputs.cbChoice", "", {{"RegionInputs.cbChoice", "1"}});
    EXPECT_EQ(ResultText(browser.Page()), "choice Beta");
}

TEST_F(ComponentServer, CheckBoxPostsItsNewStateOnClick) {
    browser.Click("RegionInputs.ckFlag", "", {{"RegionInputs.ckFlag", "on"}});
    EXPECT_EQ(ResultText(browser.Page()), "flag clicked on");
    // With no values posted, the box is absent from the form, so the handler sees it as unticked.
    browser.Click("RegionInputs.ckFlag");
    EXPECT_EQ(ResultText(browser.Page()), "flag clicked off");
}

TEST_F(ComponentServer, ClicksMapPostedIndexesBackToTheirItems) {
    struct Case {
        const char* event;
        const char* argument;
        const char* result;
    };
    // An empty expected result means the click must leave the reset text in place, that is, it
    // must fire nothing.
    const std::vector<Case> cases = {
        {"RegionInputs.imgClick", "", "image tag 7"},
        {"menuMain", "0", "menu Open"},
        {"menuMain", "1", "menu About"},   // the hidden item takes no index
        {"menuMain", "2", ""},             // beyond the rendered items
        {"menuMain", "Open", ""},          // captions are not indexes
        {"tvTree", "0", "tree Music tag 0"},
        {"tvTree", "2", "tree Jazz tag 2"},
        {"tvTree", "3", "tree Pictures tag 0"},
        {"tvTree", "9", ""},
        {"gridPeople", "2,1", "cell 2,1 Rome"},
        {"gridPeople", "0,0", ""},         // a header cell
        {"gridPeople", "2,2", ""},         // a raw cell is no link
        {"gridPeople", "5,0", ""},
        {"btnRow1", "", "row button"},     // a component shown in a grid cell
        {"tmrKeepAlive", "", "timer 1"},
    };
    for (const auto& c : cases) {
        // A reset before each case makes the result start with text=. Without it, a case that
        // fires nothing would still show the previous case's result.
        browser.Click("RegionInputs.btnApply", "", {});  // reset the result to a known text
        browser.Click(c.event, c.argument);
        const std::string result = ResultText(browser.Page());
        // Only the prefix is compared, since the rest of the line depends on the stored inputs.
        if (std::string(c.result).empty())
            EXPECT_EQ(result.substr(0, 5), "text=") << c.event << " " << c.argument;
        else
            EXPECT_EQ(result, c.result) << c.event << " " << c.argument;
    }
    EXPECT_FALSE(PageHas("Secret"));
}

TEST_F(ComponentServer, HiddenAndDisabledComponentsFireNothing) {
    // The five events are a hidden button, a disabled one, a button inside a hidden region, an
    // unknown name, and a region's own name.
    for (const char* event : {"RegionInputs.btnHidden", "RegionInputs.btnDisabled",
                              "RegionInputs.RegionHidden.btnInHidden", "NoSuchComponent",
                              "RegionInputs"}) {
        browser.Click(event);
        EXPECT_EQ(ResultText(browser.Page()), "") << event;
    }
    // Hidden components, including those inside hidden regions, are left out of the HTML entirely.
    // The disabled one is still rendered, but with the disabled attribute.
    EXPECT_FALSE(PageHas("btnHidden"));
    EXPECT_FALSE(PageHas("btnInHidden"));
    EXPECT_TRUE(PageHas("value=\"Disabled\" disabled"));
}

TEST_F(ComponentServer, TextAndAttributesAreEscapedUnlessRaw) {
    // The text holds each character that gets escaped: <, >, ", ' and &.
    const std::string evil = "<script>alert(1)</script>\"'&";
    browser.Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", evil}});
    EXPECT_FALSE(PageHas("<script>alert(1)"));
    // Each character maps as < to &lt;, > to &gt;, " to &quot;, ' to &#39;, and & to &amp;. This
    // holds both in the attribute value and in the result text.
    EXPECT_TRUE(PageHas("value=\"&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;\""));
    EXPECT_TRUE(PageHas(">text=&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;;"));
    EXPECT_TRUE(PageHas("Ann &lt;admin&gt;"));
    EXPECT_TRUE(PageHas("alt=\"Arrow &quot;pointer&quot;\""));
    // Raw HTML only where the page asked for it.
    EXPECT_TRUE(PageHas("<b id=\"rawBold\">raw</b>"));
    EXPECT_TRUE(PageHas("<i id=\"rawCell\">raw cell</i>"));
}

TEST_F(ComponentServer, UserTextInLabelsIsEscaped) {
    // A second browser opens its own session and signs in with markup as its user name, leaving
    // the fixture's browser untouched.
    DemoBrowser other(server.Port());
    ASSERT_EQ(other.Start(), 200);
    other.Click("RegionLogin.bbSignIn", "",
                {{"RegionLogin.eUsername", "<img src=x onerror=alert(1)>"},
                 {"RegionLogin.ePassword", "secret"}});
    // The welcome label echoes the user name, escaped.
    EXPECT_NE(other.Page().find("Welcome, &lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_EQ(other.Page().find("<img src=x"), std::string::npos);
}

TEST_F(ComponentServer, LinksWindowsAndPicturesRender) {
    EXPECT_TRUE(PageHas("<a href=\"/files/help.htm\" target=\"helpwin\" onclick=\"window.open("));
    EXPECT_TRUE(PageHas("width=300,height=200,location=no"));
    EXPECT_TRUE(PageHas("<iframe src=\"/files/help.htm\""));
    EXPECT_TRUE(PageHas("<img src=\"/files/pics/arrow.gif\""));
    // The timer is rendered as a setTimeout call that posts tmrKeepAlive with an empty argument.
    EXPECT_TRUE(PageHas("setTimeout(function(){hvKeep('tmrKeepAlive','');},600001)"));
    EXPECT_TRUE(PageHas("position:absolute;left:10px;top:80px;width:600px;height:200px;"));
}

TEST_F(ComponentServer, TemplatePlacesComponentsAndLeavesOutTheRest) {
    // btnSecond switches to a page rendered from a template.
    browser.Click("btnSecond");
    EXPECT_TRUE(PageHas("<h1>Template marker</h1>"));
    EXPECT_TRUE(PageHas("Second page &lt;ok&gt;"));
    EXPECT_FALSE(PageHas("not in the template"));
    // No placeholder braces may be left unfilled.
    EXPECT_FALSE(PageHas("{{"));
    EXPECT_TRUE(PageHas("<form id=\"hvForm\""));
    EXPECT_LT(browser.Page().find("function hvPost"), browser.Page().find("</head>"));
    // Clicking a component the template never placed leaves the browser on the template page.
    browser.Click("lblUnplaced");
    EXPECT_TRUE(PageHas("<h1>Template marker</h1>"));
    browser.Click("btnBack");
    EXPECT_TRUE(PageHas("Welcome, bob"));
    // The work form came back as it was: one instance per class.
    browser.Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", "kept"}});
    // The kept text survives a round trip to the second page and back, so the work form was reused
    // rather than rebuilt.
    browser.Click("btnSecond");
    browser.Click("btnBack");
    EXPECT_TRUE(PageHas("value=\"kept\""));
}

} // namespace
} // namespace demo
