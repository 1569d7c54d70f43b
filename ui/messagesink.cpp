/*
 * Turns message requests into modal Qt boxes, each run through messageText first. show takes its
 * icon and caption from the message kind, while inform and ask take an explicit caption.
 * splitEngineText cuts an engine error at its first ":\n".
 */
#include "ui/messagesink.h"

#include <QMessageBox>

namespace tcese::ui {

EngineText splitEngineText(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1String(":\n"));
    // No separator, or one at position 0, leaves the whole text as ours with engine empty.
    // "Falha:\nsyntax error" gives ours "Falha." and engine "syntax error".
    if (at <= 0) return {text, {}};
    return {text.left(at) + QLatin1Char('.'), text.mid(at + 2)};
}

QString messageText(const QString& text) {
    QString t = text;
    // "\r\n" is replaced before lone "\r" so that each pair becomes one break, not two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void MessageSink::show(QWidget* parent, MessageKind kind, const QString& text, const QString& detail) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case MessageKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case MessageKind::Error:
            icon = QMessageBox::Critical;
            break;
        case MessageKind::Info:
            icon = QMessageBox::Information;
            break;
    }
    QMessageBox box(icon, QString::fromUtf8(messageCaption(kind)), messageText(text), QMessageBox::Ok, parent);
    // An empty detail adds no details button.
    if (!detail.isEmpty()) box.setDetailedText(detail);
    box.exec();
}

void MessageSink::inform(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, messageText(text), QMessageBox::Ok, parent);
    box.exec();
}

bool MessageSink::ask(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, messageText(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tcese::ui
