#pragma once

#include <QString>

class Query;
class Variant;

// A new box number: the next value of XERMA_PCP.SQ_NUMERO_CAIXA formatted with the company's
// box number pattern ("00000000" when none) and, when the company asks for it, followed by the
// line's factory code formatted "000". Returns an empty text when anything failed; a sequence
// value is consumed even then.
//
// databaseName is the alias the statements run on. codigoFabrica receives the factory code of
// the line when it could be read and keeps its value otherwise (the label thread keeps it in its
// job; the worker passes a value of its own).
QString GeraNumeroCaixa(const QString &databaseName, double idLinhaProducao, QString &codigoFabrica);

// The worker's call: the shared alias Data_Base, the factory code kept for this call only.
QString GeraNumeroCaixa(double idLinhaProducao);

// The same number in halves, for a caller that has read the line's company and factory code
// already and opens the rest together with other queries: MontaNumeroCaixa writes the company's
// numbering parameters and the sequence into two queries on Data_Base, NumeroCaixaLido makes
// the number from them (empty when it cannot be made).
void MontaNumeroCaixa(Query &parametros, Query &sequencia, const Variant &codigoEmpresa);
QString NumeroCaixaLido(const Query &parametros, const Query &sequencia, const QString &codigoFabrica);
