#pragma once

#include <QApplication>

// The library's own application object, for hosts that have none: every error that escapes
// an event handler goes to the error window's translator instead of ending the process.
class LibraryApplication : public QApplication {
    Q_OBJECT
public:
    LibraryApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
