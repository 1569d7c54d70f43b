/*
 * Scrolls a line of text leftward across a status-bar pane. The constructor starts a timer that
 * calls step, which moves the offset one pixel left and asks for a repaint. paintEvent fills the
 * background and draws a pixmap of the text at that offset. The pixmap is rendered once and
 * redrawn only when the pixel ratio or the height changes.
 */
#include "app/marquee.h"

#include <QPainter>

namespace tcese::app {

Marquee::Marquee(const QString& text, int delayMs, QWidget* parent) : QWidget(parent), text_(text) {
    // It paints all of itself: every step repaints it alone, not the status bar under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, &Marquee::step);
    timer_.start();
    // With offset 0, the first pass starts with the text at the left edge rather than entering
    // from the right.
    offset_ = 0;
}

QSize Marquee::sizeHint() const {
    const QFontMetrics fm(font());
    // Leaves 40 px of room beside the text and 4 px above the line height.
    return {fm.horizontalAdvance(text_) + 40, fm.height() + 4};
}

void Marquee::step() {
    // While hidden, the offset does not move and nothing repaints.
    if (!isVisible()) return;
    const int textWidth = fontMetrics().horizontalAdvance(text_);
    offset_ -= 1;
    // With text 200 px wide, the offset counts 0, −1, … down to −201, then jumps to the widget's
    // width and scrolls in again from the right.
    if (offset_ < -textWidth) offset_ = width();
    update();
}

void Marquee::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const qreal dpr = devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatio() != dpr || drawn_.deviceIndependentSize().height() != height()) {
        const QSize size(fontMetrics().horizontalAdvance(text_) + 2, height());
        drawn_ = QPixmap(size * dpr);
        drawn_.setDevicePixelRatio(dpr);
        drawn_.fill(Qt::transparent);
        QPainter t(&drawn_);
        t.setFont(font());
        t.setPen(palette().color(QPalette::WindowText));
        t.drawText(QRect(QPoint(0, 0), size), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text_);
    }
    p.drawPixmap(offset_, 0, drawn_);
}

}  // namespace tcese::app
