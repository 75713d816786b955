// The error label of a refused box on a running Torfresma station, with its log row key.
#include "production/MensagensErro.h"
#include "station/ProducaoCaixa.h"
#include "support/ErpBuilders.h"
#include "support/EtiquetasDaEstacao.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class ErroCaixaTest : public EtiquetasDaEstacaoTest {};

TEST_F(ErroCaixaTest, ARefusedBoxGetsItsErrorLabelWithTheLogRowKeyAndTheErrorAnswer)
{
    // This callback takes the place of the real processing steps: it sets the line state and the
    // refusal text directly, so the test covers only what the station does with a refused box.
    EstacaoEmTeste estacao([](TThreadLeitura &thread, ValoresCaixa &caixa) {
        thread.estadoLinha().vLinhaProducao = 3;
        thread.estadoLinha().vImprimiEtiquetaErro = 1;
        // Skips nine characters and takes the next ten: 0000001230000003002R1012%18400g gives
        // 0000003002.
        caixa.FNumeroCaixa = caixa.FRetorno.mid(9, 10);
        caixa.vERRO = MensagensErro::ERROR_0005;
    });
    MensagensDeTeste mensagens;
    std::optional<ControladorTorfresma> controlador;
    inicia(estacao, controlador);

    const auto [resposta, etiquetas] = envia(controlador, QStringLiteral("0000001230000003002R1012%18400g"));
    // The answer is compared as bytes, so the expected text has to be converted to Windows-1252
    // first; accented letters would differ in UTF-8.
    EXPECT_EQ(resposta, toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0005));
    ASSERT_EQ(etiquetas, 1) << (mensagens.vistas().isEmpty() ? std::string("no message") : mensagens.vistas()[0].texto.toStdString());
    // The highest key belongs to the row this refusal has just logged, as long as nothing else
    // writes to the log in between.
    const QString id = database().value(QStringLiteral("select max(id_producao_automatica) from xerma_pcp.producao_automatica")).toString();
    const QString etiqueta = QString::fromUtf8(impressora.documentos()[0]);
    EXPECT_TRUE(etiqueta.contains(QStringLiteral("Registro: %1").arg(id))) << etiqueta.toStdString();
    EXPECT_TRUE(etiqueta.contains(MensagensErro::ERROR_0005)) << etiqueta.toStdString();
}

TEST_F(ErroCaixaTest, ABoxRefusedBeforeAnyIdentifiedBoxUsesTheSelectedLinesErrorLayout)
{
    // Unlike the test above, neither vLinhaProducao nor the box number is set here, so the layout
    // has to come from the line selected in the station.
    EstacaoEmTeste estacao([](TThreadLeitura &thread, ValoresCaixa &caixa) {
        thread.estadoLinha().vImprimiEtiquetaErro = 1;
        caixa.vERRO = MensagensErro::ERROR_0004;
    });
    MensagensDeTeste mensagens;
    std::optional<ControladorTorfresma> controlador;
    inicia(estacao, controlador);

    const auto [resposta, etiquetas] = envia(controlador, QStringLiteral("0000001239999999999R1012%18400g"));
    EXPECT_EQ(resposta, toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0004));
    ASSERT_EQ(etiquetas, 1) << (mensagens.vistas().isEmpty() ? std::string("no message") : mensagens.vistas()[0].texto.toStdString());
    EXPECT_TRUE(QString::fromUtf8(impressora.documentos()[0]).contains(MensagensErro::ERROR_0004));
}

// The real steps: a box of item 6005 (language 1) is recorded, then a box whose pre-label does
// not exist is refused before any order is known; its error label keeps the last item's language.
TEST_F(ErroCaixaTest, AnErrorLabelBeforeTheOrderIsKnownIsInTheLastItemsLanguage)
{
    // The query echoes the bound language back as column IDIOMA, which fills the <<IDIOMA>> mark,
    // so the printed text reveals the language used. It yields a row only if a box number is
    // bound, which also checks that parameter.
    const double layoutErro = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT :ID_IDIOMA \"IDIOMA\" FROM dual WHERE :NUMERO_CAIXA IS NOT NULL"),
         .zpl = QStringLiteral("^XA^FDIDIOMA <<IDIOMA>>^FS^XZ")});
    // The key is a double; format 'f' with no decimals writes it as a plain integer, never with an
    // exponent.
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set id_layout_pre_etq_erro = %1 where id_linha_producao = 3")
                           .arg(layoutErro, 0, 'f', 0));
    EstacaoEmTeste estacao(&ProcessaCaixa);
    MensagensDeTeste mensagens;
    std::optional<ControladorTorfresma> controlador;
    inicia(estacao, controlador);

    EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003005R1012%20500g")).first,
              toWindows1252(QStringLiteral("200: Transação OK")));
    // The second box may only be sent once the station has finished handing over the first and is
    // ready again; otherwise the two would overlap.
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao));
    EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000099999R1012%20500g")).first,
              toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0004));

    QList<QByteArray> etiquetasErro;
    EXPECT_TRUE(esperaCondicao([&] {
        // Each poll reads the full list of documents again, so the result is emptied first to
        // avoid counting a label twice. The prefix separates error labels from anything else
        // printed for the two boxes.
        etiquetasErro.clear();
        for (const QByteArray &documento : impressora.documentos())
            if (documento.startsWith("^XA^FDIDIOMA"))
                etiquetasErro << documento;
        return !etiquetasErro.isEmpty();
    }));
    // Exactly one error label is expected, in language 1 from the accepted box, with a line end
    // added after the layout's text.
    EXPECT_EQ(etiquetasErro, QList<QByteArray>{"^XA^FDIDIOMA 1^FS^XZ\r\n"});
}

} // namespace
