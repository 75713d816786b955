// The box label of a recorded box on a running Torfresma station, printed before the "200" answer.
#include "production/EtiquetaCaixa.h"
#include "station/ContextoDaThread.h"
#include "support/EtiquetasDaEstacao.h"

#include "support/QtPrinters.h"
#include "support/SimuladorImpressora.h"

#include <gtest/gtest.h>

namespace {

class EtiquetaCaixaTest : public EtiquetasDaEstacaoTest {
protected:
    // A lot entry with the box number, and a production step that leaves for the box's label what
    // the production steps leave for a recorded box, prints it and answers the success.
    TThreadLeitura::EtapaProducao registraCaixa(int idLoteEntrada, const QString &numeroCaixa)
    {
        database().execute(QStringLiteral("insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
                                          "peso, quantidade, data_producao, data_validade) values (%1, '%2', 1, 18.4, 12, "
                                          "current_date, current_date + 30)").arg(idLoteEntrada).arg(numeroCaixa));
        return [numeroCaixa](TThreadLeitura &thread, ValoresCaixa &caixa) {
            thread.estadoLinha().vLinhaProducao = 3;
            caixa.FCodigoProduto = QStringLiteral("000000123");
            caixa.numeroCaixa = numeroCaixa;
            caixa.Peso_Gravar = 18.4;
            caixa.item.codigo_produto = QStringLiteral("123");
            caixa.item.sequencial_produto = 1;
            caixa.data_producao = Variant(DateTime::now().date());
            caixa.data_Validade = Variant(DateTime::now().date() + 30);
            ContextoProducao contexto = ContextoDaThread(thread);
            ImprimeEtiquetaCaixa(contexto, caixa, [] { return 1.0; });
            if (caixa.vERRO.isEmpty())
                thread.RespostaSucessoTorfresma();
        };
    }
};

TEST_F(EtiquetaCaixaTest, ARecordedBoxHasItsLabelPrintedAndTheSuccessAnswer)
{
    EstacaoEmTeste estacao(registraCaixa(990101, QStringLiteral("00000777")));
    MensagensDeTeste mensagens;
    std::optional<ControladorTorfresma> controlador;
    inicia(estacao, controlador);

    const auto [resposta, etiquetas] = envia(controlador, QStringLiteral("0000001230000003001R1012%18400g"));
    EXPECT_EQ(resposta, toWindows1252(QStringLiteral("200: Transação OK")));
    ASSERT_EQ(etiquetas, 1) << (mensagens.vistas().isEmpty() ? std::string("no message") : mensagens.vistas()[0].texto.toStdString());
    const QString etiqueta = QString::fromUtf8(impressora.documentos()[0]);
    EXPECT_TRUE(etiqueta.contains(QStringLiteral("^FDPICANHA BOVINA RESFRIADA^FS"))) << etiqueta.toStdString();
    EXPECT_TRUE(etiqueta.contains(QStringLiteral("^FD00000777^FS"))) << etiqueta.toStdString();
    EXPECT_TRUE(mensagens.vistas().isEmpty()) << mensagens.vistas().value(0).texto.toStdString();
}

// The network printer's port is closed when a good box comes: the station tells the operator,
// and once the printer is back the label goes out and the line gets its answer, nobody touching
// the message.
TEST_F(EtiquetaCaixaTest, ABoxWaitsForAPrinterThatDoesNotRespondAndTheLineMovesOnByItself)
{
    SimuladorImpressora simulador;
    ASSERT_TRUE(simulador.iniciado()) << simulador.falha().toStdString();
    simulador.comando(QStringLiteral("offline"));
    ASSERT_TRUE(simulador.esperaEvento(QStringLiteral("printer_sim: offline")));
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1' "
                                      "where estacao = 'DEMO-STATION'").arg(simulador.porta()));
    EstacaoEmTeste estacao(registraCaixa(990103, QStringLiteral("00000779")));
    MensagensAbertas mensagens([&](const QString &texto, TF_MensagemPadrao &) {
        if (texto == QStringLiteral("Impressora não responde"))
            simulador.comando(QStringLiteral("online"));
    });
    std::optional<ControladorTorfresma> controlador;
    inicia(estacao, controlador);

    ASSERT_TRUE(controlador->envia(QStringLiteral("0000001230000003003R1012%18400g")));
    ASSERT_TRUE(esperaCondicao([&] { return controlador->socket().bytesAvailable() > 0; }, 60000));
    EXPECT_EQ(controlador->socket().readAll(), toWindows1252(QStringLiteral("200: Transação OK")));
    EXPECT_EQ(mensagens.vistas(), QStringList{QStringLiteral("Impressora não responde")});
    EXPECT_EQ(mensagens.resultados(), QList<int>{QDialog::Rejected}) << "the message closed by itself";
    ASSERT_TRUE(simulador.esperaEvento(QStringLiteral("printer_sim: label 1 ")));
    const QList<QByteArray> etiquetas = simulador.etiquetas();
    ASSERT_EQ(etiquetas.size(), 1);
    EXPECT_TRUE(etiquetas[0].contains("^FD00000779^FS")) << etiquetas[0].toStdString();
    EXPECT_TRUE(impressora.documentosAteAgora().isEmpty());
}

// On a line with a controller the station's printer port is read once per run, as the loaded
// peripheral parameters are: a new port takes effect when the station starts again.
TEST_F(EtiquetaCaixaTest, TheStationsPrinterPortIsReadOncePerRun)
{
    EstacaoEmTeste estacao(registraCaixa(990102, QStringLiteral("00000778")));
    MensagensDeTeste mensagens;
    ImpressoraRedeDeTeste outraImpressora;
    const QByteArray sucesso = toWindows1252(QStringLiteral("200: Transação OK"));
    {
        std::optional<ControladorTorfresma> controlador;
        inicia(estacao, controlador);
        EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003011R1012%18400g")).first, sucesso);
        database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1' "
                                          "where estacao = 'DEMO-STATION'").arg(outraImpressora.porta()));
        ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao));
        EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003012R1012%18400g")).first, sucesso);
        EXPECT_EQ(impressora.documentos(2).size(), 2) << "both labels of the first run at the port read at its first box";
        estacao.clicaInicio();
        ASSERT_TRUE(esperaCondicao([&] { return !estacao.executando(); }));
    }
    std::optional<ControladorTorfresma> controlador;
    inicia(estacao, controlador);
    EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003013R1012%18400g")).first, sucesso);
    EXPECT_EQ(outraImpressora.documentos(1).size(), 1) << "the next run prints at the new port";
    EXPECT_EQ(impressora.documentosAteAgora().size(), 2);
    EXPECT_TRUE(mensagens.vistas().isEmpty()) << mensagens.vistas().value(0).texto.toStdString();
}

} // namespace
