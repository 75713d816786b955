#pragma once

#include <QString>

// Whether a TCP connection to the address and port opens within 200 ms.
bool PortIsOpen(int port, const QString &address);
