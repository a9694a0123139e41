#pragma once
// The main window offscreen in a temporary program folder, with prompts the test answers and
// the wizard and the editor handed to the test instead of being shown modally.

#include "AccountsFixture.h"
#include "OstrelMain.h"
#include "QtTestMain.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class OstrelWindowTest : public ::testing::Test {
protected:
    void SetUp() override { TestPrompts().ClearLog(); }
    void TearDown() override {
        if (form && form->isVisible())
            form->close();
        form.reset();
    }

    void Start() {
        form = std::make_unique<TfrmOstrelMain>(TestPrompts(), program.Paths());
        form->FShowModal = [this](QDialog& dialog) {
            ++modalCount;
            if (!onModal)
                return static_cast<int>(QDialog::Rejected);
            onModal(dialog);
            return dialog.result();
        };
        form->show();
    }

    // The next modal dialog goes to `act`, which closes it with accept() or reject().
    template <class Dialog>
    void OnModal(std::function<void(Dialog&)> act) {
        onModal = [act](QDialog& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            ASSERT_NE(typed, nullptr);
            act(*typed);
        };
    }

    std::vector<std::string> ErrorTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : TestPrompts().Messages())
            if (message.kind == platform::desktop::MessageKind::Error)
                texts.push_back(message.text);
        return texts;
    }

    AccountsProgramFolder program;
    std::unique_ptr<TfrmOstrelMain> form;
    std::function<void(QDialog&)> onModal;
    int modalCount = 0;
};
