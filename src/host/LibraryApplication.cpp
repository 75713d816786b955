#include "host/LibraryApplication.h"

#include "host/LibraryLifetime.h"

LibraryApplication::LibraryApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool LibraryApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        LibraryLifetime::TrataExcecaoAtual(receiver);
    }
    return false;
}
