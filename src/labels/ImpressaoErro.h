#pragma once

#include <QString>

// What an error label needs from the station.
struct DadosEtiquetaErro {
    QString portaImpressora;     // the station's first printer port
    double idLinhaProducao = 0;  // the box's line (its error layout)
    QString nomeTerminal;        // the station name shown in the window
};

// Prints the error label of a failed box (the box number is the automation log row's key) with
// the line's error layout, and waits for the job's end. Language 0 prints in language 14.
// Returns false when the job could not be prepared. Never on the user-interface thread.
bool ImpressaoErro(const DadosEtiquetaErro &dados, int quantidade, const QString &numeroCaixa, double idIdioma);
