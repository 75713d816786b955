#pragma once

#include "production/GravacaoCaixa.h"

#include "ProducaoFixture.h"

// Boxes checked and recorded as the station records them, and what their lot entries hold.
class RegistroProducaoTest : public ProducaoTest {
protected:
    // Checks and records a box; returns its values (vERRO set when it was refused).
    ValoresCaixa produz(const QString &leituraDaCaixa)
    {
        ContextoProducao ctx = contexto();
        ValoresCaixa c = caixa(leituraDaCaixa);
        VerificaEGravaCaixa(ctx, c);
        return c;
    }

    Variant loteEntrada(const ValoresCaixa &c, const char *coluna)
    {
        return valor(QStringLiteral("select %1 from xerma_pcp.lote_entrada where id_lote_entrada = %2")
                         .arg(QLatin1String(coluna))
                         .arg(qint64(c.vIdLoteEntrada)));
    }

    int contaLotes() { return valor("select count(*) from xerma_pcp.lote_entrada where producao = 1").toInt(); }
};
