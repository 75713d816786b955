#pragma once

#include <QString>

struct ContextoProducao;
struct ValoresCaixa;

// Line context, order choice and item details of a box: process type and origin, storage
// location, the production order and item, the product and item values, the limits, the dates,
// the tare and the piece control. Sets ERROR_0006 or ERROR_0016 in caixa.vERRO.
void ResolveOrdemProducao(ContextoProducao &contexto, ValoresCaixa &caixa);

// The production date rule of the company: the server's date, the day before while the server
// time is earlier than the start of the production day (both "HH24:MI").
bool AntesDoInicioDoDia(const QString &horaInicioDia, const QString &horaTransacao);
