/*
 * Tests of the prompt layer: QtNameFilter turning bar-separated file filters into Qt's form,
 * ScriptedPrompts answering from queues and logging each question, and QtPrompts showing a real
 * QMessageBox. The real box is modal, so its test schedules a zero-delay timer that runs while the
 * box is up, finds it as the active modal widget, checks it and clicks a button.
 */
#include "QtTestMain.h"

#include "desktop/QtPrompts.h"
#include "desktop/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::desktop;

TEST(QtNameFilter, TurnsOldFiltersIntoQtFilters) {
    struct Case {
        const char* old;
        const char* qt;
    };
    // Old filters alternate description and masks between '|'; each pair becomes "description
    // (masks)" with ';' turned into a space, and pairs are joined by ";;". Example:
    // "Everything|*.*|Lists|*.m3u;;*.pls" gives "Everything (*.*);;Lists (*.m3u *.pls)", the empty
    // mask between ";;" dropped.
    const Case cases[] = {
        {"", ""},
        // The description's own list of masks goes: each mask shows once, in Qt's form.
        {"MP3 Files (*.MP3)|*.MP3", "MP3 Files (*.MP3)"},
        {"Remote Control File (*.RMC)|*.RMC", "Remote Control File (*.RMC)"},
        {"All Audio files (*.MP3;*.WAV;*.MID)| *.MP3;*.WAV;*.MID|MP3 Files (*.MP3)|*.MP3",
         "All Audio files (*.MP3 *.WAV *.MID);;MP3 Files (*.MP3)"},
        {"Playlist Files (*.pls;*.m3u)|*.pls;*.m3u|All Files (*.*)|*.*",
         "Playlist Files (*.pls *.m3u);;All Files (*.*)"},
        // Brackets without a mask are part of the description.
        {"Pictures (scanned)|*.png", "Pictures (scanned) (*.png)"},
        {"Everything|*.*|Lists|*.m3u;;*.pls", "Everything (*.*);;Lists (*.m3u *.pls)"},
        // A description without masks is no entry.
        {"Dangling", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtNameFilter(c.old).toStdString(), c.qt) << c.old;
}

TEST(ScriptedPrompts, AnswersInOrderAndLogsEveryQuestion) {
    ScriptedPrompts prompts;
    // Each queue answers its own kind of question, in the order the calls come.
    prompts.QueueButton(Button::Yes);
    prompts.QueueInput(std::string("Drama"));
    prompts.QueueFolder(std::nullopt);

    EXPECT_EQ(prompts.Message({"Confirm", "Remove?", MessageKind::Confirmation,
                               Button::Yes | Button::No, Button::None}),
              Button::Yes);
    // Nothing queued any more: the box counts as closed without a button.
    EXPECT_EQ(prompts.Message({"Again", "Remove?", MessageKind::Confirmation,
                               Button::Yes | Button::No, Button::None}),
              Button::None);
    // The queued answer wins over the default "Comedy", which the log still records as the value
    // shown.
    EXPECT_EQ(prompts.Input("Change", "Category", "Comedy"), std::optional<std::string>("Drama"));
    EXPECT_EQ(prompts.ChooseFolder("Folders", "/tmp"), std::nullopt);
    // Nothing is queued for opening files, so the answer is an empty list, yet the question is
    // logged.
    EXPECT_TRUE(prompts.OpenFiles({"Open", "", "", "", true}).empty());

    // Five questions: two messages, the input, the folder and the open files; index 3 keeps the
    // folder the chooser started in.
    ASSERT_EQ(prompts.Log().size(), 5u);
    EXPECT_EQ(prompts.Log()[2].prompt, "Category");
    EXPECT_EQ(prompts.Log()[2].value, "Comedy");
    EXPECT_EQ(prompts.Log()[3].value, "/tmp");
    // Messages() holds only the two message boxes, the second with its own title.
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[1].title, "Again");
}

// The real message box maps the button the user presses back to ours.
TEST(QtPrompts, MessageReturnsThePressedButton) {
    QtPrompts prompts;
    // The timer fires once Message is running the modal box, so the lambda finds it through
    // activeModalWidget.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Confirm");
        EXPECT_EQ(box->text(), "Remove selected file(s) from library?");
        // Button::No as our default becomes the box's No button.
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
        // Cancel, not the default, is clicked, so the result shows the pressed button mapped back.
        box->button(QMessageBox::Cancel)->click();
    });
    const Button pressed =
        prompts.Message({"Confirm", "Remove selected file(s) from library?",
                         MessageKind::Confirmation, Button::Yes | Button::No | Button::Cancel,
                         Button::No});
    EXPECT_EQ(pressed, Button::Cancel);
}
