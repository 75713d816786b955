/*
 * Shows message boxes, dialogs and plain windows modally, or hands them to an installed answerer
 * instead. The three answerers sit in one shared, mutex-guarded set; each entry point copies the
 * one it needs and falls back to the real window when it is empty. show may be called from any
 * thread and moves its work to the user-interface thread, while execDialog and execWindow run on
 * the thread that calls them. ScopedAnswerer swaps the whole set and puts the previous one back at
 * its end.
 */
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QWidget>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace MessageBoxes {
namespace {

struct Answerers {
    QMutex mutex;
    Answerer message;
    DialogAnswerer dialog;
    WindowAnswerer window;
};

Answerers &answerers()
{
    // Built at the first call, so it is ready even for a guard created during static
    // initialisation.
    static Answerers instance;
    return instance;
}

QMessageBox::StandardButton showOnThisThread(const MessageRequest &request)
{
    // The answerer is copied under the lock and called after its release: one that opens another
    // box would otherwise deadlock on the non-recursive mutex.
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
    // Without an application object there is no other thread to hand the box to, so the caller's
    // own thread is used.
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QMessageBox::StandardButton show(const MessageRequest &request)
{
    if (onUserInterfaceThread())
        return showOnThisThread(request);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // The blocking call keeps this stack frame alive while the lambda uses answer and request by
    // reference. From the user-interface thread itself it would deadlock, hence the check above.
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

namespace {

// Ends a local event loop once the watched window is gone: destroyed, or closed (hidden and
// staying hidden). Each close, hide or destruction is checked after it was handled, so a close
// the window refuses, a window-manager minimise (the window stays visible) and a native window
// re-created by a change of flags (hidden and shown again at once) keep the loop running.
class EndOnClose : public QObject {
public:
    EndOnClose(QWidget &window, QEventLoop &loop) : window_(&window), loop_(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Destroy:
            loop_.quit();
            break;
        case QEvent::Close:
        case QEvent::Hide:
            // The filter sees the event before the window does, so the check is queued until the
            // window has accepted or refused it. With this as context, Qt drops a check still
            // pending when the filter is destroyed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!window_ || !window_->isVisible())
                        loop_.quit();
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QEventLoop &loop_;
};

} // namespace

void execWindow(QWidget &window)
{
    if (auto *dialog = qobject_cast<QDialog *>(&window)) {
        execDialog(*dialog);
        return;
    }
    WindowAnswerer answerer;
    {
        QMutexLocker locker(&answerers().mutex);
        answerer = answerers().window;
    }
    if (answerer) {
        answerer(window);
        return;
    }
    QEventLoop loop;
    EndOnClose endOnClose(window, loop);
    window.installEventFilter(&endOnClose);
    // Set before show, as a change of modality has no effect on a window already visible.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // A window that hid itself while being shown must not start the loop, which might then have
    // nothing to end it.
    if (window.isVisible())
        loop.exec();
    window.removeEventFilter(&endOnClose);
}

// An omitted answerer is installed as empty, so that kind of window is shown for real even if an
// outer guard had replaced it.
ScopedAnswerer::ScopedAnswerer(Answerer answerer, DialogAnswerer dialogAnswerer, WindowAnswerer windowAnswerer)
{
    QMutexLocker locker(&answerers().mutex);
    previous_ = std::exchange(answerers().message, std::move(answerer));
    previousDialog_ = std::exchange(answerers().dialog, std::move(dialogAnswerer));
    previousWindow_ = std::exchange(answerers().window, std::move(windowAnswerer));
}

// Nested guards must end in reverse order. If the outer one ended first, the inner one would later
// bring the outer answerers back.
ScopedAnswerer::~ScopedAnswerer()
{
    QMutexLocker locker(&answerers().mutex);
    answerers().message = std::move(previous_);
    answerers().dialog = std::move(previousDialog_);
    answerers().window = std::move(previousWindow_);
}

} // namespace MessageBoxes
