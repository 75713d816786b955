#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMutex>
#include <QThread>

namespace MessageBoxes {
namespace {

struct Answerers {
    QMutex mutex;
    Answerer message;
    DialogAnswerer dialog;
};

Answerers &answerers()
{
    static Answerers instance;
    return instance;
}

QMessageBox::StandardButton showOnThisThread(const MessageRequest &request)
{
    Answerer answerer;
    {
        QMutexLocker locker(&answerers().mutex);
        answerer = answerers().message;
    }
    if (answerer)
        return answerer(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool onUserInterfaceThread()
{
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QMessageBox::StandardButton show(const MessageRequest &request)
{
    if (onUserInterfaceThread())
        return showOnThisThread(request);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { answer = showOnThisThread(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

void advertencia(const QString &text)
{
    show({QStringLiteral(".:: Advertência ::."), text, QMessageBox::Warning, QMessageBox::Ok});
}

int execDialog(QDialog &dialog)
{
    DialogAnswerer answerer;
    {
        QMutexLocker locker(&answerers().mutex);
        answerer = answerers().dialog;
    }
    return answerer ? answerer(dialog) : dialog.exec();
}

ScopedAnswerer::ScopedAnswerer(Answerer answerer, DialogAnswerer dialogAnswerer)
{
    QMutexLocker locker(&answerers().mutex);
    previous_ = std::exchange(answerers().message, std::move(answerer));
    previousDialog_ = std::exchange(answerers().dialog, std::move(dialogAnswerer));
}

ScopedAnswerer::~ScopedAnswerer()
{
    QMutexLocker locker(&answerers().mutex);
    answerers().message = std::move(previous_);
    answerers().dialog = std::move(previousDialog_);
}

} // namespace MessageBoxes
