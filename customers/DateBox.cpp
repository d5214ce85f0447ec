/*
 * A masked date line edit with a calendar popup, opened by its trailing arrow or Alt+Down. The
 * popup is made on first use and reused; picking a date writes it back as text and closes it.
 */
#include "DateBox.h"

#include "Clock.h"
#include "DateText.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

DateBox::DateBox(QWidget* parent) : QLineEdit(parent)
{
    // The space after the semicolon is the blank shown for each digit not yet typed.
    setInputMask(QStringLiteral("9999-99-99; "));
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("actCalendar"));
    connect(drop, &QAction::triggered, this, &DateBox::showCalendar);
}

void DateBox::setDateText(const QString& text)
{
    setText(text);
}

void DateBox::showCalendar()
{
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setFirstDayOfWeek(Qt::Sunday);
        m_calendar->setGridVisible(true);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_calendar);
        // Both a single click and a double click or Enter in the calendar pick the date.
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateBox::picked);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateBox::picked);
    }
    QDate shown;
    // Text that is not a valid date, such as an empty box, opens the calendar on today.
    if (!DateText::isValid(dateText(), &shown)) shown = Clock::today();
    m_calendar->setSelectedDate(shown);
    m_popup->adjustSize();
    // The popup is placed just below the box's left edge, in screen coordinates since it is a
    // top-level window.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

void DateBox::picked(const QDate& date)
{
    setText(DateText::fromDate(date));
    // Focus goes back to the box so keyboard entry continues there.
    if (m_popup) m_popup->hide();
    setFocus();
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    // Only Alt+Down opens the calendar; plain Down falls through to the line edit and any event
    // filter on it.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
