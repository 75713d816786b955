#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every message box and modal dialog of the library goes through here. A program shows them
// for real; tests install an answerer so that nothing blocks.
struct MessageRequest {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

namespace MessageBoxes {

using Answerer = std::function<QMessageBox::StandardButton(const MessageRequest &)>;
using DialogAnswerer = std::function<int(QDialog &)>;
using WindowAnswerer = std::function<void(QWidget &)>;

// Shows the box on the user-interface thread (waiting for it from any other thread) and
// returns the button pressed.
QMessageBox::StandardButton show(const MessageRequest &request);

// The warning of peripheral and connection problems: caption ".:: Advertência ::.", warning icon, OK.
void advertencia(const QString &text);

// Runs a modal dialog (or lets the installed answerer decide its result).
int execDialog(QDialog &dialog);

// Shows a window that is not a dialog modally and waits until it has closed (is hidden for good)
// or is destroyed, or lets the installed window answerer handle it. A refused close, a minimise
// or a re-created native window does not end the wait. A dialog goes through execDialog.
void execWindow(QWidget &window);

// Replaces the answerers until the returned guard is destroyed.
class ScopedAnswerer {
public:
    explicit ScopedAnswerer(Answerer answerer, DialogAnswerer dialogAnswerer = {},
                            WindowAnswerer windowAnswerer = {});
    ~ScopedAnswerer();
    ScopedAnswerer(const ScopedAnswerer &) = delete;
    ScopedAnswerer &operator=(const ScopedAnswerer &) = delete;

private:
    Answerer previous_;
    DialogAnswerer previousDialog_;
    WindowAnswerer previousWindow_;
};

} // namespace MessageBoxes
