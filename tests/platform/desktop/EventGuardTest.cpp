/*
 * Checks the error box text and the guards that turn exceptions into error boxes. RunGuarded runs
 * a callable, shows any exception through the given prompts as one error message, and returns
 * whether the call finished without one. ScriptedPrompts records requests instead of showing them.
 * The application from QtTestMain applies the same guard to event handlers and reports through the
 * shared TestPrompts.
 */
#include "QtTestMain.h"

#include "desktop/EventGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::desktop;

// A full stop is added only when the last character sorts above "."; empty text stays empty.
TEST(DefaultErrorText, AddsAFullStopAfterCharactersAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Unable to write to /x/main.ini", "Unable to write to /x/main.ini."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},   // "!" sorts below "."
        {"Count: 5", "Count: 5."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultErrorText(c.message), c.shown) << c.message;
}

TEST(RunGuarded, ShowsTheErrorBoxAndReportsFailure) {
    ScriptedPrompts prompts;
    EXPECT_FALSE(RunGuarded(prompts, [] { throw std::runtime_error("Unable to write to a.ini"); }));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    const MessageRequest shown = prompts.Messages()[0];
    EXPECT_EQ(shown.text, "Unable to write to a.ini.");
    EXPECT_EQ(shown.title, "Halvik Test");
    EXPECT_EQ(shown.kind, MessageKind::Error);
    // Buttons are a bit mask, so the single Ok button is compared as its unsigned value.
    EXPECT_EQ(shown.buttons, static_cast<unsigned>(Button::Ok));

    // A call that returns normally yields true and shows nothing more.
    EXPECT_TRUE(RunGuarded(prompts, [] {}));
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

TEST(RunGuarded, ReportsExceptionsOfOtherTypes) {
    ScriptedPrompts prompts;
    // Even an int that is not a std::exception gets a non-empty text.
    EXPECT_FALSE(RunGuarded(prompts, [] { throw 42; }));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_FALSE(prompts.Messages()[0].text.empty());
}

namespace {
class ThrowingObject : public QObject {
public:
    // Only User events throw; every other event is passed to QObject.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};
} // namespace

// An exception that escapes an event handler ends in the error box; the program goes on.
TEST(GuardedApplication, CatchesExceptionsOfEventHandlers) {
    // TestPrompts is shared by the whole test program, so its log is cleared before counting.
    TestPrompts().ClearLog();
    ThrowingObject object;
    QEvent event(QEvent::User);
    // The guarded delivery reports the event as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_EQ(TestPrompts().Messages()[0].text, "handler failed.");
    EXPECT_EQ(TestPrompts().Messages()[0].kind, MessageKind::Error);

    // The application still delivers events afterwards.
    QEvent harmless(QEvent::None);
    QCoreApplication::sendEvent(&object, &harmless);
    EXPECT_EQ(TestPrompts().Messages().size(), 1u);
}
