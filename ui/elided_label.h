#pragma once

#include <QLabel>

namespace orvex::ui {

// A one-line label that never widens its window: a text longer than its place (an error, a
// long path) is shown elided in the middle, so that its start and its end stay, and hovering
// it shows the whole text. text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // What is drawn: text(), elided to the label's width.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvex::ui
