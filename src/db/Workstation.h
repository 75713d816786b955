#pragma once

#include <QString>

// The name under which this station's parameters are stored: the remote client's name of a
// terminal session ("ClientName") when usable, otherwise the computer's name; upper case.
QString NomeEstacao();

// The user's temporary folder, ending with a path separator.
QString PastaTemporaria();
