#pragma once

#include <QString>

// How the error sound was given.
enum class SomErro { Arquivo, Bipe };

// Plays the installation's error sound file ("sound/error_file" of the installation settings)
// when it exists, otherwise sounds the default beep. Never fails.
SomErro TocaSomErro();
SomErro TocaSomErro(const QString &arquivo);
