#pragma once
// A date box of the register screens: "dd/mm/yyyy" typed through a mask, or picked
// from a calendar; empty means no date (NULL).
#include <QLineEdit>

#include <optional>

#include "data/datetime.h"

class QCalendarWidget;
class QDate;

namespace tcese::screens {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    bool isBlank() const;
    // The date typed; nullopt when blank or not a real date.
    std::optional<Date> date() const;
    void setDate(const std::optional<Date>& d);
    // Blank or a real date.
    bool isValidInput() const { return isBlank() || date().has_value(); }

    // The year the calendar opens in while the box is empty (the database's fiscal
    // year); 0 for the current one.
    void setFiscalYear(int year) { fiscalYear_ = year; }
    void showCalendar();
    // The calendar once it was first opened.
    QCalendarWidget* calendar() const { return calendar_; }

private:
    QDate emptyBoxDate() const;

    QCalendarWidget* calendar_ = nullptr;
    int fiscalYear_ = 0;
};

}  // namespace tcese::screens
