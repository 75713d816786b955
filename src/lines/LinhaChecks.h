#pragma once

#include "lines/TextoLinha.h"

#include <QString>

#include <optional>

// The look-ups that the line reading makes before it hands a box over: the pre-label by its
// number or by its alphanumeric code, and the automated line of the connected user.

struct PreEtiquetaLinha {
    double idPreEtiqueta = 0;
    int idLinhaProducao = 0;
};

// The pre-label with that number (positions 10-19 of a box reading; 0 when empty). A number
// that is not a number raises a conversion error.
std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorNumero(const QString &numero);
// The pre-label with that 7-character code of an Aplipack line ("0" when empty).
std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorAlfa(const QString &codigo);

// Q_LinhaProducao: a line by its id, only when it is active, automated, of an allowed company
// and assigned to the connected user (:id_linha_producao).
QString SqlLinhaProducao();

struct LinhaAutomatizada {
    int imprimeEtiquetaErro = 0;
    int timeoutPesagem = 0;   // milliseconds
};

std::optional<LinhaAutomatizada> BuscaLinhaAutomatizada(int idLinhaProducao);
