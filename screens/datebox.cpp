/*
 * A line edit for an optional date: the input mask fixes the "dd/mm/yyyy" shape, date() parses the
 * text, and a trailing arrow opens a popup calendar made on first use. Picking a day goes through
 * setDate, like any caller. An empty box opens the calendar at emptyBoxDate, today moved into the
 * year given by setFiscalYear.
 */
#include "screens/datebox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QStyle>

#include <algorithm>

namespace tcese::screens {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 48);
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("Calendário"));
    connect(pick, &QAction::triggered, this, &DateBox::showCalendar);
}

bool DateBox::isBlank() const {
    // The mask's "_" and the slashes are not digits, so an untouched box counts as blank.
    for (QChar c : text())
        if (c.isDigit()) return false;
    return true;
}

std::optional<Date> DateBox::date() const {
    if (isBlank()) return std::nullopt;
    const auto d = parseDateText(text().toStdString());
    // A parsed year below 1000, as in "01/02/0024", is not taken as a date.
    if (!d || int(d->year()) < 1000) return std::nullopt;
    return d;
}

void DateBox::setDate(const std::optional<Date>& d) {
    if (!d) {
        clear();
        setCursorPosition(0);  // typing starts at the first digit of the mask
        return;
    }
    setText(QString::fromStdString(dateToText(*d)));
    setCursorPosition(0);
}

QDate DateBox::emptyBoxDate() const {
    // Today's day and month in the year the database keeps: a database of a past year
    // is filled in with that year's dates.
    const QDate today = QDate::currentDate();
    if (fiscalYear_ <= 0 || fiscalYear_ == today.year()) return today;
    const QDate month(fiscalYear_, today.month(), 1);
    // The day is capped at the month's length: a 31st in a month that has only 30 days in the
    // fiscal year gives the 30th, and 29 February in a non-leap fiscal year gives the 28th.
    return month.addDays(std::min(today.day(), month.daysInMonth()) - 1);
}

void DateBox::showCalendar() {
    // A disabled or read-only box opens no calendar.
    if (!isEnabled() || isReadOnly()) return;
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate picked) {
            setDate(makeDate(picked.year(), picked.month(), picked.day()));
            calendar_->hide();
            setFocus();
        });
    }
    if (const auto d = date())
        calendar_->setSelectedDate(QDate(int(d->year()), int(unsigned(d->month())), int(unsigned(d->day()))));
    else
        calendar_->setSelectedDate(emptyBoxDate());
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
}

}  // namespace tcese::screens
