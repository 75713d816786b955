#pragma once

#include "core/DateTime.h"

#include <QString>

// The balance of a traced reception item.
struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    DateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

// The balance of a traced reception item, on Data_Base; zeros and empty when there is none.
TRastreioOrigem ConsultaSaldoRastreio(double idRastreioOrigem);

// The statement of the pieces still allowed for an order item by the raw material traced into its
// order (binds CODIGO_PRODUTO and ID_ITEM_TABELA_PCP; column QUANTIDADE_PC_RESTANTE).
QString SqlRastreabilidadePecas();
