/*
 * Runs the whole station against the test database, from the text of a controller or reader to the
 * lot entry, the log row and the answer sent back. A line's row has to be set before that line is
 * started, and a box is sent only once the station shows its waiting status. The station works on
 * its own while the test looks on, so results are polled for and not read at once. The Torfresma
 * tests connect to the station, the Aplipack test is the server it connects to, and the last one
 * feeds serial ports.
 */
#include "core/Encoding.h"
#include "db/Query.h"
#include "support/ControladorTorfresma.h"
#include "support/PortaLivre.h"
#include "support/PtyPair.h"
#include "production/MensagensErro.h"
#include "station/ProducaoCaixa.h"
#include "support/ErpTestDatabase.h"
#include "support/PortaLivre.h"

#include "support/EstacaoEmTeste.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// The running station with the real production steps, on the demo lines.
class ProducaoEstacaoTest : public ErpDatabaseTest {
protected:
    // The environment is set before a test body builds its station, and the log table is emptied
    // so that counts by pre-label see only rows written afterwards.
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pastaLog_.path().toLocal8Bit());
        qputenv("ClientName", "DEMO-STATION");
        database().execute("delete from xerma_pcp.producao_automatica");
    }
    // Environment variables belong to the whole process and would carry over into later tests.
    void TearDown() override
    {
        qunsetenv("STATION_LOG_PASTA");
        qunsetenv("ClientName");
    }

    static int conta(const QString &sql) { return database().value(sql).toInt(); }

    // Counts success rows of the log that join to an existing lot entry, so a log row without its
    // lot, or a lot without its log row, gives 0.
    static int lotesDaPreEtiqueta(int preEtiqueta)
    {
        return conta(QStringLiteral("select count(*) from xerma_pcp.producao_automatica pa, xerma_pcp.lote_entrada le"
                                    " where le.id_lote_entrada = pa.id_lote_entrada and pa.id_pre_etiqueta = %1"
                                    " and pa.mensagem_erro = 'Gerado Lote Entrada'").arg(preEtiqueta));
    }

    // Log rows of a pre-label with a given message.
    static int linhasLog(int preEtiqueta, const QString &mensagem)
    {
        return conta(QStringLiteral("select count(*) from xerma_pcp.producao_automatica where id_pre_etiqueta = %1"
                                    " and mensagem_erro = '%2'").arg(preEtiqueta).arg(mensagem));
    }

    static bool aguardando(EstacaoEmTeste &estacao, const QString &texto)
    {
        return esperaCondicao([&] { return estacao.status() == texto; });
    }

    // The Torfresma line listens on a free port of its own.
    quint16 portaTorfresma()
    {
        if (portaTorfresma_ == 0) {
            portaTorfresma_ = portaDaLinha_.numero();
            database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1,"
                                              " host_automatizacao = null where id_linha_producao = 3").arg(portaTorfresma_));
        }
        return portaTorfresma_;
    }

    // Returns void because ASSERT_TRUE leaves the function with a bare return. The port is written
    // first, since the line must find it when it starts.
    void iniciaTorfresma(EstacaoEmTeste &estacao)
    {
        portaTorfresma();
        estacao.selecionaLinha("LINHA 3 - TORFRESMA");
        estacao.clicaInicio();
        ASSERT_TRUE(aguardando(estacao, "ERP Disponível - Aguardando...")) << estacao.status().toStdString();
        ASSERT_TRUE(estacao.executando());
    }

    const PortaLivre portaDaLinha_;
    quint16 portaTorfresma_ = 0;

private:
    QTemporaryDir pastaLog_;
};

TEST_F(ProducaoEstacaoTest, TorfresmaGoodBoxIsRecordedAndAnsweredAndTheSameBoxIsRefused)
{
    const quint16 porta = portaTorfresma();
    EstacaoEmTeste estacao(&ProcessaCaixa);
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), porta);
    ASSERT_TRUE(controlador.conectado());

    // A box that does not exist does not disturb the next one.
    ASSERT_TRUE(controlador.envia("0000001230000099999R1012%20500g"));
    // Answers are compared as Windows-1252 bytes, where an accented letter takes one byte and not
    // two as in UTF-8.
    EXPECT_EQ(controlador.resposta(), toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0004));
    ASSERT_TRUE(controlador.envia("0000001230000003001R1012%20500g"));
    EXPECT_EQ(controlador.resposta(), toWindows1252("200: Transação OK"));
    EXPECT_EQ(lotesDaPreEtiqueta(3001), 1);
    EXPECT_EQ(conta("select count(*) from xerma_pcp.lote_entrada where id_linha_producao = 3 and producao = 1"), 1);
    ASSERT_TRUE(aguardando(estacao, "ERP Disponível - Aguardando..."));

    // The same pre-label weighed again (another reading, so the controller's text is new).
    ASSERT_TRUE(controlador.envia("0000001230000003001R1012%20600g"));
    EXPECT_EQ(controlador.resposta(), toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0005));
    EXPECT_EQ(conta("select count(*) from xerma_pcp.lote_entrada where id_linha_producao = 3 and producao = 1"), 1);
    // Matched by prefix, so text that follows the code in the logged message does not matter.
    EXPECT_EQ(conta("select count(*) from xerma_pcp.producao_automatica where id_pre_etiqueta = 3001"
                    " and mensagem_erro like 'ERROR_0005%'"), 1);
    EXPECT_TRUE(estacao.executando());
}

// The success row cannot be written: the run ends with its error row, nothing of the box stays,
// and once the log works again the same box is produced.
TEST_F(ProducaoEstacaoTest, FailedRecordEndsTheRunWithoutKeepingTheBox)
{
    // Only the success message raises. The stopped run's row has a null message, and IF treats a
    // null comparison as false, so that row still gets in.
    database().execute("create function public.recusa_sucesso() returns trigger language plpgsql as $$ begin "
                       "if new.mensagem_erro = 'Gerado Lote Entrada' then raise exception 'log indisponível'; end if;"
                       " return new; end $$");
    database().execute("create trigger recusa_sucesso before insert on xerma_pcp.producao_automatica "
                       "for each row execute function public.recusa_sucesso()");
    const QString leitura = QStringLiteral("0000001230000003008R1012%20500g");
    const int lotesAntes = conta("select count(*) from xerma_pcp.lote_entrada");
    EstacaoEmTeste estacao(&ProcessaCaixa);
    iniciaTorfresma(estacao);
    {
        // The inner block destroys the first controller before the station is started again, so
        // the second run is met by a new connection.
        ControladorTorfresma controlador(estacao.janela(), portaTorfresma());
        ASSERT_TRUE(controlador.conectado());
        ASSERT_TRUE(controlador.envia(leitura));
        // Waits for the worker to be gone as well as for the status, because the tables are read
        // next and the same station is started again below.
        ASSERT_TRUE(esperaCondicao([&] { return !estacao.janela().worker() && estacao.status() == "Parado"; }));
    }
    // The lot entry and its success row stand or fall together: with the log row refused, the
    // count is back where it was.
    EXPECT_EQ(conta("select count(*) from xerma_pcp.lote_entrada"), lotesAntes);
    EXPECT_EQ(conta("select count(*) from xerma_pcp.producao_automatica where id_pre_etiqueta = 3008"
                    " and id_lote_entrada is null and mensagem_erro is null"), 1) << "the stopped run's row names no lot entry";

    database().execute("drop trigger recusa_sucesso on xerma_pcp.producao_automatica");
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), portaTorfresma());
    ASSERT_TRUE(controlador.conectado());
    // Weighed again: the controller's text differs from the one the station last took.
    ASSERT_TRUE(controlador.envia("0000001230000003008R1012%20510g"));
    EXPECT_EQ(controlador.resposta(), toWindows1252("200: Transação OK"));
    EXPECT_EQ(lotesDaPreEtiqueta(3008), 1);
}

// The item's layout cannot be read while the label job is prepared: the box stays recorded, the
// line hears the success and then the error, and the log has the label failure twice.
TEST_F(ProducaoEstacaoTest, LayoutTheDatabaseCannotReadKeepsTheBoxAndAnswersTheLabelError)
{
    // Declared ahead of the station and so destroyed after it, which keeps the column renamed for
    // the station's whole life.
    const ColunaRenomeada semAtivo(database(), QStringLiteral("xerma_ven.layout_exp"), QStringLiteral("ativo"));
    const quint16 porta = portaTorfresma();
    EstacaoEmTeste estacao(&ProcessaCaixa);
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), porta);
    ASSERT_TRUE(controlador.conectado());

    const QByteArray sucesso = toWindows1252("200: Transação OK");
    const QByteArray erro = toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_9992);
    ASSERT_TRUE(controlador.envia("0000001230000003002R1012%20500g"));
    // Both answers come on one connection with nothing between them, so the read asks for their
    // combined length and the comparison also fixes their order.
    const QByteArray respostas = controlador.respostas(sucesso.size() + erro.size());
    EXPECT_EQ(respostas, sucesso + erro);
    EXPECT_EQ(lotesDaPreEtiqueta(3002), 1);
    EXPECT_EQ(linhasLog(3002, MensagensErro::ERROR_9992), 2);
    ASSERT_TRUE(aguardando(estacao, "ERP Disponível - Aguardando..."));
    EXPECT_TRUE(estacao.executando());
}

// The station's printer cannot be looked up for the error label: the refused box is logged and
// answered all the same, and the station goes on.
TEST_F(ProducaoEstacaoTest, AnErrorLabelThatCannotBePreparedLeavesTheRefusalAsItIs)
{
    const ColunaRenomeada semPorta(database(), QStringLiteral("xerma_pcp.parametro_balanca"), QStringLiteral("porta_impressora_1"));
    const quint16 porta = portaTorfresma();
    EstacaoEmTeste estacao(&ProcessaCaixa);
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), porta);
    ASSERT_TRUE(controlador.conectado());

    // Identified on line 3, which prints error labels, then refused for its weight.
    ASSERT_TRUE(controlador.envia("0000001230000003003R1012%0g"));
    EXPECT_EQ(controlador.resposta(), toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0002));
    // Exactly one row: the failure to prepare the error label must not log the refusal again.
    EXPECT_EQ(linhasLog(3003, MensagensErro::ERROR_0002), 1);
    ASSERT_TRUE(aguardando(estacao, "ERP Disponível - Aguardando..."));
    EXPECT_TRUE(estacao.executando());
}

TEST_F(ProducaoEstacaoTest, AplipackGoodBoxIsRecorded)
{
    QTcpServer controlador;
    ASSERT_TRUE(controlador.listen(QHostAddress::LocalHost, 0));
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set host_automatizacao = '127.0.0.1',"
                                      " port_automatizacao = %1 where id_linha_producao = 2").arg(controlador.serverPort()));
    EstacaoEmTeste estacao(&ProcessaCaixa);
    estacao.selecionaLinha("LINHA 2 - APLIPACK");
    estacao.clicaInicio();
    ASSERT_TRUE(esperaCondicao([&] { return controlador.hasPendingConnections(); }));
    // The socket is a child of the server, which deletes it, so the test does not.
    QTcpSocket *conexao = controlador.nextPendingConnection();
    ASSERT_TRUE(aguardando(estacao, "ERP Disponível - Aguardando Retorno Server Aplipack..."));

    conexao->write("00A002001 000123012 20.50");
    // No answer is read in this test; the lot entry showing up in the database is the sign that
    // the box went through.
    EXPECT_TRUE(esperaCondicao([&] { return lotesDaPreEtiqueta(2001) == 1; }));
    EXPECT_EQ(conta("select count(*) from xerma_pcp.lote_entrada where id_linha_producao = 2 and id_item_tabela_pcp = 6003"), 1);
}

TEST_F(ProducaoEstacaoTest, SerialReaderAndScaleGoodBoxIsRecorded)
{
    PtyPair leitor;
    PtyPair balanca;
    ASSERT_TRUE(leitor.pronto() && balanca.pronto());
    // The test writes to the a ends and the station gets the b ends, with the scale on port 1 and
    // the reader on port 2.
    MapaPortasCom portas({{1, balanca.b()}, {2, leitor.b()}});
    database().execute("update xerma_pcp.linha_producao set timeout_pesagem = 5000 where id_linha_producao = 4");
    // The test scale weighs 12.345 kg: item limits that let such a box of product 456 through.
    database().execute("update xerma_pcp.item_tabela_pcp set limite_minimo_peso = 5 where id_item_tabela_pcp = 6007");
    EstacaoEmTeste estacao(&ProcessaCaixa);
    estacao.selecionaLinha("LINHA 4 - LEITOR E BALANCA");
    estacao.clicaInicio();
    ASSERT_TRUE(aguardando(estacao, "ERP Disponível - Aguardando...")) << estacao.mensagens().join('\n').toStdString();

    // The literal is split because E is a hex digit: written in one piece, the escape would
    // swallow the characters after it. The scale is already sending when the reader's text
    // arrives, as that text has no weight after the % sign.
    EscritorContinuo escala(balanca.a(), QByteArray("\x02" "E012345\r"));
    escreve(leitor.a(), "0000004560000004001R1012%\r");
    EXPECT_TRUE(esperaCondicao([&] { return lotesDaPreEtiqueta(4001) == 1; }))
        << estacao.caixasProduzidas().join(',').toStdString();
    // 12.345 from the scale less a tare of 0.92 gives 11.425.
    EXPECT_EQ(database().value("select peso from xerma_pcp.lote_entrada where id_item_tabela_pcp = 6007").toDouble(), 11.425);
}

} // namespace
