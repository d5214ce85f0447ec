#pragma once

#include <QLabel>

// One panel of the main window's status bar. It asks for its own width but may give way when the
// window is narrow: the text then ends in "…" and the tooltip holds all of it.
class StatusPanel : public QLabel
{
    Q_OBJECT
public:
    enum Give
    {
        Caption, // a fixed caption ("사용자"): never narrower than its text
        Shrinks, // down to a letter or two and "…"
        Keeps    // never narrower than its own width
    };
    StatusPanel(int width, Give give, QWidget* parent = nullptr);

    // Hides QLabel::setText: the tooltip follows the text.
    void setText(const QString& text);
    // The text as drawn at the panel's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textRoom() const;

    int m_width;
    Give m_give;
};
