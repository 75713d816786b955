/*
 * Checks how a box's values turn into a row of the automatic production log, without touching a
 * database. A helper builds a box from an error and a number, and the rows made from it are
 * compared field by field. One builder makes the row of a refused box, where unknown ids become
 * null; the other makes the row of a stopped run.
 */
#include "production/MensagensErro.h"
#include "production/ProducaoAutomaticaLog.h"
#include "production/ValoresCaixa.h"

#include <gtest/gtest.h>

namespace {

const Variant nulo = Variant(Variant::null);

ValoresCaixa caixaComErro(const QString &erro, const QString &numero)
{
    ValoresCaixa caixa;
    caixa.vERRO = erro;
    caixa.FNumeroCaixa = numero;
    caixa.FRetorno = QStringLiteral("0000000010000003001R1012%10250g");
    return caixa;
}

TEST(ProducaoAutomaticaLog, BoxErrorRowLeavesOutWhatIsNotKnown)
{
    const LinhaProducaoAutomatica naoExiste = LinhaErroCaixa(caixaComErro(MensagensErro::ERROR_0004, QStringLiteral("0000003001")), 0);
    EXPECT_EQ(naoExiste.idLinhaProducao, nulo);
    EXPECT_EQ(naoExiste.idPreEtiqueta, nulo);
    EXPECT_EQ(naoExiste.idLoteEntrada, nulo);
    EXPECT_EQ(naoExiste.idTabelaPcp, nulo);
    EXPECT_EQ(naoExiste.mensagemErro, Variant(MensagensErro::ERROR_0004));

    ValoresCaixa usada = caixaComErro(MensagensErro::ERROR_0005, QStringLiteral("0000003001"));
    usada.vIdLoteEntrada = 77;
    usada.numero_op = QStringLiteral("5003");
    const LinhaProducaoAutomatica linha = LinhaErroCaixa(usada, 3);
    EXPECT_EQ(linha.idLinhaProducao, Variant(3));
    EXPECT_EQ(linha.idPreEtiqueta, Variant(3001.0));
    EXPECT_EQ(linha.idLoteEntrada, Variant(77.0));
    EXPECT_EQ(linha.idTabelaPcp, Variant(5003.0));
    EXPECT_EQ(linha.stringPlc, Variant(usada.FRetorno));
}

TEST(ProducaoAutomaticaLog, StoppedRunRowKeepsTheLineAndAnEmptyMessage)
{
    const LinhaProducaoAutomatica linha = LinhaThreadInterrompida(caixaComErro(QString(), QStringLiteral("ABCDEFGHIJ")), 0);
    EXPECT_EQ(linha.idLinhaProducao, Variant(0));
    EXPECT_EQ(linha.idPreEtiqueta, nulo);   // a garbled number still gets its row
    EXPECT_EQ(linha.mensagemErro, nulo);
}

} // namespace
