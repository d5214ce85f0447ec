#pragma once

#include <QLineEdit>

class QCalendarWidget;

// A date entry "YYYY-MM-DD" with a drop-down calendar (weeks from Sunday). Its text keeps the two
// separators and shows a blank for every missing digit, so an empty box reads "    -  -  ".
// Alt+Down opens the calendar, so the plain arrow keys stay free for moving between boxes.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The box as it reads, blanks and separators included.
    QString dateText() const { return displayText(); }
    void setDateText(const QString& text);

    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void picked(const QDate& date);

    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
