#pragma once

#include "labels/PortaImpressora.h"

#include <QString>

// The selected printer used as a text device: the text written to it is printed as lines of text
// on pages when the output is closed. Binding fails when there is no printer.
std::unique_ptr<SaidaImpressora> SaidaImpressoraTexto(CodificacaoPorta codificacao);
