#pragma once
// A push button whose caption is a little HTML (bold, italic, underline, font colour and size,
// line breaks), as the layout's button items are written: "<b>Vol</b> +" shows a bold "Vol".
// text() keeps the caption as stored; only the drawing reads the markup.

#include <QPushButton>

class HtmlCaptionButton final : public QPushButton {
public:
    explicit HtmlCaptionButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
