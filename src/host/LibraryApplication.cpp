/*
 * Catches what event handlers throw before it can unwind into Qt's event loop, and reports such
 * events as unhandled.
 */
#include "host/LibraryApplication.h"

#include "ui/TrataExcecao.h"

LibraryApplication::LibraryApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool LibraryApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TrataExcecoes::TrataExcecaoAtual(receiver);
    }
    return false;
}
