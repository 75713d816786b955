// The station's own label jobs on a running Torfresma station: the box label of a recorded box
// before the "200" answer, and the error label of a refused box with its log row key.
#include "core/Encoding.h"
#include "labels/ImpressoraDeTeste.h"
#include "production/EtiquetaCaixa.h"
#include "station/ContextoDaThread.h"
#include "station/EstacaoEmTeste.h"
#include "production/MensagensErro.h"
#include "station/ProducaoCaixa.h"
#include "support/ErpBuilders.h"
#include "support/PortaLivre.h"
#include "support/ErpTestDatabase.h"

#include "core/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Runs a station against a test printer and a socket that plays the line's controller. SetUp
// writes both ports into the database before a test builds its station; a test then calls inicia
// once per run and envia once per reading. The production step given to the station decides
// whether the box is recorded or refused.
class EtiquetasDaEstacaoTest : public ErpDatabaseTest {
protected:
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
        qputenv("TMPDIR", pasta.path().toLocal8Bit());
        // This name selects the parametro_balanca row updated below, which is how the station
        // finds the test printer's port.
        qputenv("ClientName", "DEMO-STATION");
        portaTorfresma = portaDaLinha.numero();
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1, host_automatizacao = null, "
                                          "imprime_etiqueta_erro = 1, id_layout_pre_etq_erro = 3 where id_linha_producao = 3")
                               .arg(portaTorfresma));
        database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1' "
                                          "where estacao = 'DEMO-STATION'").arg(impressora.porta()));
    }
    void TearDown() override
    {
        // The variables belong to the whole process and would otherwise reach the tests that run
        // later.
        qunsetenv("STATION_LOG_PASTA");
        qunsetenv("TMPDIR");
        qunsetenv("ClientName");
    }

    // Starts the station on the Torfresma line and connects its controller.
    void inicia(EstacaoEmTeste &estacao, QTcpSocket &controlador)
    {
        estacao.selecionaLinha(QStringLiteral("LINHA 3 - TORFRESMA"));
        estacao.clicaInicio();
        // The controller connects only after the station reports that it is waiting; an attempt
        // before the port is listening would be refused.
        ASSERT_TRUE(esperaCondicao([&] { return estacao.status() == QStringLiteral("ERP Disponível - Aguardando..."); }));
        controlador.connectToHost(QHostAddress::LocalHost, portaTorfresma);
        ASSERT_TRUE(esperaCondicao([&] { return controlador.state() == QAbstractSocket::ConnectedState; }));
    }

    // Sends a reading and returns the answer and the labels the printer received. The station
    // answers only after the label job has closed its connection to the printer, so the label's
    // bytes are at the printer before the answer leaves.
    std::pair<QByteArray, int> envia(QTcpSocket &controlador, const QString &leitura)
    {
        controlador.write(leitura.toLatin1());
        controlador.flush();
        EXPECT_TRUE(esperaCondicao([&] { return controlador.bytesAvailable() > 0; }));
        const QByteArray resposta = controlador.readAll();
        // The count is the printer's total so far, not the labels of this reading. Tests that
        // compare it with 1 therefore send a single reading.
        return {resposta, int(impressora.documentosAteAgora().size())};
    }

    // A lot entry with the box number, and a production step that leaves for the box's label what
    // the production steps leave for a recorded box, prints it and answers the success.
    TThreadLeitura::EtapaProducao registraCaixa(int idLoteEntrada, const QString &numeroCaixa)
    {
        // The row is inserted when the step is built, before the station exists, and not when a
        // box arrives.
        database().execute(QStringLiteral("insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
                                          "peso, quantidade, data_producao, data_validade) values (%1, '%2', 1, 18.4, 12, "
                                          "current_date, current_date + 30)").arg(idLoteEntrada).arg(numeroCaixa));
        // The number is captured by value because the step runs after registraCaixa has returned
        // and its reference parameter is gone.
        return [numeroCaixa](TThreadLeitura &thread, ValoresCaixa &caixa) {
            thread.estadoLinha().vLinhaProducao = 3;
            // The values fit the readings the tests send: in 0000001230000003001R1012%18400g the
            // first nine characters are the product code 000000123, and 18400g is the 18.4 to
            // record. The item carries the same code without leading zeros.
            caixa.FCodigoProduto = QStringLiteral("000000123");
            caixa.numeroCaixa = numeroCaixa;
            caixa.Peso_Gravar = 18.4;
            caixa.item.codigo_produto = QStringLiteral("123");
            caixa.item.sequencial_produto = 1;
            caixa.data_producao = Variant(DateTime::now().date());
            caixa.data_Validade = Variant(DateTime::now().date() + 30);
            ContextoProducao contexto = ContextoDaThread(thread);
            ImprimeEtiquetaCaixa(contexto, caixa, [] { return 1.0; });
            // The success answer comes after the label and only if printing left no error. This
            // order is what lets envia count the labels as soon as the answer arrives.
            if (caixa.vERRO.isEmpty())
                thread.RespostaSucessoTorfresma();
        };
    }

    QTemporaryDir pasta;
    ImpressoraRedeDeTeste impressora;
    const PortaLivre portaDaLinha;
    // Zero until SetUp takes the number from portaDaLinha; the database row and the controller's
    // connection must use the same one.
    quint16 portaTorfresma = 0;
};

TEST_F(EtiquetasDaEstacaoTest, ARecordedBoxHasItsLabelPrintedAndTheSuccessAnswer)
{
    EstacaoEmTeste estacao(registraCaixa(990101, QStringLiteral("00000777")));
    MensagensDeTeste mensagens;
    QTcpSocket controlador;
    inicia(estacao, controlador);

    const auto [resposta, etiquetas] = envia(controlador, QStringLiteral("0000001230000003001R1012%18400g"));
    EXPECT_EQ(resposta, toWindows1252(QStringLiteral("200: Transação OK")));
    // Stops the test before documentos()[0] is read from an empty list, and shows the operator's
    // message, if there was one, as the likely reason.
    ASSERT_EQ(etiquetas, 1) << (mensagens.vistas().isEmpty() ? std::string("no message") : mensagens.vistas()[0].texto.toStdString());
    const QString etiqueta = QString::fromUtf8(impressora.documentos()[0]);
    EXPECT_TRUE(etiqueta.contains(QStringLiteral("^FDPICANHA BOVINA RESFRIADA^FS"))) << etiqueta.toStdString();
    // The label carries the number of the lot entry, 00000777, not the 0000003001 of the reading.
    EXPECT_TRUE(etiqueta.contains(QStringLiteral("^FD00000777^FS"))) << etiqueta.toStdString();
    EXPECT_TRUE(mensagens.vistas().isEmpty()) << mensagens.vistas().value(0).texto.toStdString();
}

// On a line with a controller the station's printer port is read once per run, as the loaded
// peripheral parameters are: a new port takes effect when the station starts again.
TEST_F(EtiquetasDaEstacaoTest, TheStationsPrinterPortIsReadOncePerRun)
{
    EstacaoEmTeste estacao(registraCaixa(990102, QStringLiteral("00000778")));
    MensagensDeTeste mensagens;
    ImpressoraRedeDeTeste outraImpressora;
    const QByteArray sucesso = toWindows1252(QStringLiteral("200: Transação OK"));
    {
        QTcpSocket controlador;
        inicia(estacao, controlador);
        EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003011R1012%18400g")).first, sucesso);
        // The port changes while the station is running and has already printed a box, so the next
        // label shows whether the port is read again.
        database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1' "
                                          "where estacao = 'DEMO-STATION'").arg(outraImpressora.porta()));
        // The answer reaches the controller before the station is ready for another box, so the
        // next reading waits for that state.
        ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao));
        EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003012R1012%18400g")).first, sucesso);
        EXPECT_EQ(impressora.documentos(2).size(), 2) << "both labels of the first run at the port read at its first box";
        // The same button that started the station stops it. The second run must not begin until
        // executando() is false.
        estacao.clicaInicio();
        ASSERT_TRUE(esperaCondicao([&] { return !estacao.executando(); }));
    }
    QTcpSocket controlador;
    inicia(estacao, controlador);
    EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003013R1012%18400g")).first, sucesso);
    EXPECT_EQ(outraImpressora.documentos(1).size(), 1) << "the next run prints at the new port";
    // The first printer still has its two labels, so the third went to the new port alone.
    EXPECT_EQ(impressora.documentosAteAgora().size(), 2);
    EXPECT_TRUE(mensagens.vistas().isEmpty()) << mensagens.vistas().value(0).texto.toStdString();
}

TEST_F(EtiquetasDaEstacaoTest, ARefusedBoxGetsItsErrorLabelWithTheLogRowKeyAndTheErrorAnswer)
{
    // The step only marks the box as refused. It neither prints nor answers, so the log row, the
    // error label and the 400 answer must come from what the station does afterwards.
    EstacaoEmTeste estacao([](TThreadLeitura &thread, ValoresCaixa &caixa) {
        thread.estadoLinha().vLinhaProducao = 3;
        thread.estadoLinha().vImprimiEtiquetaErro = 1;
        // Ten characters from position 9 of the reading, after the nine of the product code:
        // 0000003002 here.
        caixa.FNumeroCaixa = caixa.FRetorno.mid(9, 10);
        caixa.vERRO = MensagensErro::ERROR_0005;
    });
    MensagensDeTeste mensagens;
    QTcpSocket controlador;
    inicia(estacao, controlador);

    const auto [resposta, etiquetas] = envia(controlador, QStringLiteral("0000001230000003002R1012%18400g"));
    EXPECT_EQ(resposta, toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0005));
    ASSERT_EQ(etiquetas, 1) << (mensagens.vistas().isEmpty() ? std::string("no message") : mensagens.vistas()[0].texto.toStdString());
    // The test sends one reading, so the highest key is the row logged for this box.
    const QString id = database().value(QStringLiteral("select max(id_producao_automatica) from xerma_pcp.producao_automatica")).toString();
    const QString etiqueta = QString::fromUtf8(impressora.documentos()[0]);
    EXPECT_TRUE(etiqueta.contains(QStringLiteral("Registro: %1").arg(id))) << etiqueta.toStdString();
    EXPECT_TRUE(etiqueta.contains(MensagensErro::ERROR_0005)) << etiqueta.toStdString();
}

TEST_F(EtiquetasDaEstacaoTest, ABoxRefusedBeforeAnyIdentifiedBoxUsesTheSelectedLinesErrorLayout)
{
    // Unlike the step of the previous test, this one leaves vLinhaProducao unset, so the error
    // layout has to be found through the line selected at the start.
    EstacaoEmTeste estacao([](TThreadLeitura &thread, ValoresCaixa &caixa) {
        thread.estadoLinha().vImprimiEtiquetaErro = 1;
        caixa.vERRO = MensagensErro::ERROR_0004;
    });
    MensagensDeTeste mensagens;
    QTcpSocket controlador;
    inicia(estacao, controlador);

    const auto [resposta, etiquetas] = envia(controlador, QStringLiteral("0000001239999999999R1012%18400g"));
    EXPECT_EQ(resposta, toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0004));
    ASSERT_EQ(etiquetas, 1) << (mensagens.vistas().isEmpty() ? std::string("no message") : mensagens.vistas()[0].texto.toStdString());
    EXPECT_TRUE(QString::fromUtf8(impressora.documentos()[0]).contains(MensagensErro::ERROR_0004));
}

// The real steps: a box of item 6005 (language 1) is recorded, then a box whose pre-label does
// not exist is refused before any order is known; its error label keeps the last item's language.
TEST_F(EtiquetasDaEstacaoTest, AnErrorLabelBeforeTheOrderIsKnownIsInTheLastItemsLanguage)
{
    // The query returns no row when NUMERO_CAIXA is null, so a printed label shows that a box
    // number was bound as well as the language.
    const double layoutErro = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT :ID_IDIOMA \"IDIOMA\" FROM dual WHERE :NUMERO_CAIXA IS NOT NULL"),
         .zpl = QStringLiteral("^XA^FDIDIOMA <<IDIOMA>>^FS^XZ")});
    // The id is a double. Format 'f' with no decimals writes it as a whole number, where the
    // default format would turn 1234567 into 1.23457e+06.
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set id_layout_pre_etq_erro = %1 where id_linha_producao = 3")
                           .arg(layoutErro, 0, 'f', 0));
    EstacaoEmTeste estacao(&ProcessaCaixa);
    MensagensDeTeste mensagens;
    QTcpSocket controlador;
    inicia(estacao, controlador);

    EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000003005R1012%20500g")).first,
              toWindows1252(QStringLiteral("200: Transação OK")));
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao));
    // Pre-label 0000099999 does not exist, so the box is refused before its own item could supply
    // a language; the 1 must remain from the box before.
    EXPECT_EQ(envia(controlador, QStringLiteral("0000001230000099999R1012%20500g")).first,
              toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0004));

    QList<QByteArray> etiquetasErro;
    EXPECT_TRUE(esperaCondicao([&] {
        etiquetasErro.clear();
        // The printer is shared with the labels of recorded boxes, so error labels are picked out
        // by the start of the test layout's text.
        for (const QByteArray &documento : impressora.documentos())
            if (documento.startsWith("^XA^FDIDIOMA"))
                etiquetasErro << documento;
        return !etiquetasErro.isEmpty();
    }));
    // Comparing the whole list also shows that the recorded box produced no error label of its
    // own.
    EXPECT_EQ(etiquetasErro, QList<QByteArray>{"^XA^FDIDIOMA 1^FS^XZ\r\n"});
}

} // namespace
