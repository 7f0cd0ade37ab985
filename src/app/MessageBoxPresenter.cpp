#include "app/MessageBoxPresenter.h"

#include "platform/Bundle.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

// A sentence for the box: the message as stderr has it, capitalised.
QString sentence(const QString& message)
{
    if (message.isEmpty())
        return message;
    return message.front().toUpper() + message.mid(1);
}

// While a stop's box is up, the program's own work (timers, queued steps, sockets, deletions) waits:
// the state that made it stop must not be worked on further. The box's own events go through.
class StopFilter final : public QObject {
public:
    explicit StopFilter(QMessageBox* box)
        : box_(box)
    {
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::SockAct:
        case QEvent::DeferredDelete:
            return !belongsToTheBox(receiver);
        default:
            return false;
        }
    }

private:
    [[nodiscard]] bool belongsToTheBox(QObject* receiver) const
    {
        for (QObject* object = receiver; object; object = object->parent()) {
            if (object == box_ || (box_ && object == box_->windowHandle()))
                return true;
        }
        return false;
    }

    QPointer<QMessageBox> box_;
};

// Everything a box says is plain text: a path or a cause can hold what would otherwise be read as
// markup ("<b>" in a folder's name), and is shown as it is.
void showAsPlainText(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

QWidget* programWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<QMessageBox*>(widget))
            return widget;
    }
    return nullptr;
}

}

void MessageBoxPresenter::install() { setMessagePresenter(&MessageBoxPresenter::present); }

void MessageBoxPresenter::present(const QString& message, bool fatal)
{
    if (!hasDisplay())
        return;
    if (!fatal) {
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("velk"), sentence(message), QMessageBox::Ok, programWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        showAsPlainText(*box);
        box->show();
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("velk"), QStringLiteral("velk has to stop."), QMessageBox::Ok,
        programWindow());
    box.setInformativeText(sentence(message));
    showAsPlainText(box);
    StopFilter filter(&box);
    qApp->installEventFilter(&filter);
    box.exec();
    qApp->removeEventFilter(&filter);
}
