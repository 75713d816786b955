/*
 * Prints an error label for a failed automatic production record and checks the exact bytes that
 * reach a network printer. The label's layout finds its row by comparing the record's key with the
 * box number parameter, so the record must be saved before the label is printed. Printing runs on
 * a worker thread while the test thread waits for it to end.
 */
#include "labels/ImpressaoErro.h"

#include "support/ImpressoraDeTeste.h"
#include "support/EsperaCondicao.h"
#include "production/ProducaoAutomaticaLog.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ImpressaoErroTest : public ErpDatabaseTest {};

TEST_F(ImpressaoErroTest, TheErrorLabelCarriesTheLogRowKeyAsItsBoxNumber)
{
    ImpressoraRedeDeTeste impressora;
    const double linha = ErpBuilders::criaLinha({.fornecedor = QStringLiteral("Torfresma"), .imprimeEtiquetaErro = true});
    const double layoutErro = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT PA.ID_PRODUCAO_AUTOMATICA \"ID\", PA.MENSAGEM_ERRO \"MSG\", :ID_IDIOMA \"IDIOMA\" "
                               "FROM XERMA_PCP.PRODUCAO_AUTOMATICA PA WHERE TO_CHAR(PA.ID_PRODUCAO_AUTOMATICA) = :NUMERO_CAIXA"),
         .zpl = QStringLiteral("^XA^FD<<MSG>>^FS^FD<<ID>>/<<IDIOMA>>^FS^XZ")});
    // The error layout is attached to the line here; the print call below receives only the line's
    // key.
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set id_layout_pre_etq_erro = %1 where id_linha_producao = %2")
                           .arg(layoutErro, 0, 'f', 0)
                           .arg(linha, 0, 'f', 0));
    LinhaProducaoAutomatica registro;
    registro.idLinhaProducao = Variant(linha);
    registro.mensagemErro = Variant(QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)"));
    const double id = GravaProducaoAutomatica(registro);

    std::atomic<bool> terminou = false;
    bool resultado = false;
    std::thread worker([&] {
        // The key is written without decimals or exponent so that it equals the TO_CHAR text in
        // the layout's SQL.
        resultado = ImpressaoErro({impressora.porta(), linha, QStringLiteral("ESTACAO")}, 1, QString::number(id, 'f', 0), 0);
        terminou = true;
    });
    EXPECT_TRUE(esperaCondicao([&] { return terminou.load(); }));
    // resultado is a plain bool, so it is read only after the join.
    worker.join();

    EXPECT_TRUE(resultado);
    ASSERT_EQ(impressora.documentos(1).size(), 1);
    EXPECT_EQ(impressora.documentos()[0],
              QStringLiteral("^XA^FDERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)^FS^FD%1/14^FS^XZ\r\n")
                  .arg(id, 0, 'f', 0)
                  .toUtf8());
}

} // namespace
