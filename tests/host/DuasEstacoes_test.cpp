#include "ErpHostProcess.h"
#include "support/PortaLivre.h"
#include "HostTestDatabase.h"

#include "core/Encoding.h"
#include "production/MensagensErro.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <memory>

namespace {

// Two stations, each its own host program with its own connection, on two Torfresma lines of
// the demo company: line 3 and line 5, a copy of it. Their controllers offer the same pre-labels
// at the same moment.
class DuasEstacoesTest : public ::testing::Test {
protected:
    // One database serves the whole suite; it is released explicitly at the end of the suite
    // instead of at static destruction.
    static void SetUpTestSuite() { database_ = std::make_unique<HostTestDatabase>(); }
    static void TearDownTestSuite() { database_.reset(); }
    static HostTestDatabase &database() { return *database_; }

    static void copiaLinha3ComoLinha5(quint16 porta)
    {
        for (const char *sql : {
                 "create temp table linha_5 as select * from xerma_pcp.linha_producao where id_linha_producao = 3",
                 "update linha_5 set id_linha_producao = 5, descricao = 'LINHA 5 - TORFRESMA'",
                 "insert into xerma_pcp.linha_producao select * from linha_5",
                 "create temp table processo_5 as select * from xerma_pcp.linha_producao_processo where id_linha_producao = 3",
                 "update processo_5 set id_linha_producao_processo = 105, id_linha_producao = 5",
                 "insert into xerma_pcp.linha_producao_processo select * from processo_5",
                 "insert into xerma_pcp.usuario_linha_producao (id_linha_producao, usuario)"
                 " select 5, usuario from xerma_pcp.usuario_linha_producao where id_linha_producao = 3"})
            database().execute(QString::fromLatin1(sql));
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1 where id_linha_producao = 5")
                               .arg(porta));
    }

private:
    static inline std::unique_ptr<HostTestDatabase> database_;
};

// One station: the host program on a line, and the line's controller connected to it.
class Estacao {
public:
    Estacao(const QString &conexao, int linha, quint16 porta) : porta_(porta)
    {
        QProcessEnvironment ambiente;
        // Each station gets a log folder of its own, so that log() cannot pick up the other
        // station's lines.
        ambiente.insert(QStringLiteral("STATION_LOG_PASTA"), pastaLog_.path());
        ambiente.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO-STATION"));
        startHost(host_, {QStringLiteral("--connect"), conexao, QStringLiteral("--modal"), QStringLiteral("--line"),
                          QString::number(linha), QStringLiteral("--start"), QStringLiteral("--quit-after"),
                          QStringLiteral("600")},
                  ambiente);
    }
    ~Estacao()
    {
        // terminate only asks the process to end; finishHost then waits for it and kills it after
        // two minutes. This runs before the members are destroyed, so the log folder outlasts the
        // process that writes to it.
        host_.terminate();
        finishHost(host_);
    }

    // The controller connects once the station listens, and the station has taken it.
    bool conecta()
    {
        return whileHostRuns(host_, [this] {
            if (controlador_.state() != QAbstractSocket::ConnectedState) {
                // An attempt made before the station listens fails, so each poll clears the socket
                // and tries again until it is connected.
                controlador_.abort();
                controlador_.connectToHost(QHostAddress::LocalHost, porta_);
                controlador_.waitForConnected(1000);
            }
            // A connected socket is not enough: the system can complete the connection before the
            // program accepts it. The log line shows that the station has taken the controller.
            return log().contains(QStringLiteral("Torfresma: controlador conectado"));
        });
    }
    void envia(const QString &leitura)
    {
        controlador_.write(leitura.toLatin1());
        // Sends the bytes at once. Left in the buffer, the second station's reading would go out
        // only when its reply is waited for, and the two would no longer compete.
        controlador_.flush();
    }
    // The station's reply, once it is one of the given texts whole.
    QByteArray resposta(const QList<QByteArray> &possiveis)
    {
        QByteArray recebida;
        whileHostRuns(host_, [&] {
            controlador_.waitForReadyRead(50);
            // A reply can arrive in pieces, so they are collected until the whole equals one of
            // the expected texts. More than 200 bytes ends the wait, as does the end of the host
            // or the time limit; whatever came is returned and the caller's comparison fails on
            // it.
            recebida += controlador_.readAll();
            return possiveis.contains(recebida) || recebida.size() > 200;
        });
        return recebida;
    }
    QString log() const { return stationLog(pastaLog_); }

private:
    quint16 porta_;
    QTemporaryDir pastaLog_;
    QProcess host_;
    QTcpSocket controlador_;
};

TEST_F(DuasEstacoesTest, TheSamePreLabelOnTwoStationsAtOnceIsProducedOnce)
{
    const PortaLivre linhaA;
    const PortaLivre linhaB;
    const quint16 portaA = linhaA.numero();
    const quint16 portaB = linhaB.numero();
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1, host_automatizacao = null"
                                      " where id_linha_producao = 3").arg(portaA));
    copiaLinha3ComoLinha5(portaB);
    QTemporaryDir etiquetas;
    // Points the printer port to a file in the temporary folder, so the test needs no printer.
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1'")
                           .arg(etiquetas.filePath(QStringLiteral("etiquetas.prn"))));
    constexpr int preEtiquetas = 50;
    // Creates the ids 200001 to 200050, the range that the readings and the final counts use.
    database().execute(QStringLiteral("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,"
                                      " id_tabela_pcp, amostra, data_criacao) select 200000 + n, 3, 1, 5003, 'N', localtimestamp"
                                      " from generate_series(1, %1) n").arg(preEtiquetas));
    database().execute(QStringLiteral("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 100000 where id_item_tabela_pcp = 6005"));

    Estacao a(database().connectionString(), 3, portaA);
    Estacao b(database().connectionString(), 5, portaB);
    ASSERT_TRUE(a.conecta()) << a.log().toStdString();
    ASSERT_TRUE(b.conecta()) << b.log().toStdString();

    // Replies are compared as raw bytes, so the expected texts are encoded in Windows-1252 too,
    // where ç and ã take one byte each.
    const QByteArray sucesso = toWindows1252(QStringLiteral("200: Transação OK"));
    const QByteArray duplicada = toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0005);
    int respostasEsperadas = 0;
    for (int n = 1; n <= preEtiquetas; ++n) {
        // Only %1 is replaced, by the id in ten digits with leading zeros; %20 counts as place
        // marker 20 and stays as written. For n = 1 the reading is
        // 0000001230000200001R1012%20500g.
        const QString leitura = QStringLiteral("000000123%1R1012%20500g").arg(200000 + n, 10, 10, QLatin1Char('0'));
        a.envia(leitura);
        b.envia(leitura);
        const QByteArray deA = a.resposta({sucesso, duplicada});
        const QByteArray deB = b.resposta({sucesso, duplicada});
        // Either station may win, but two successes or two refusals are a failure, reported with
        // both replies.
        if ((deA == sucesso && deB == duplicada) || (deA == duplicada && deB == sucesso))
            ++respostasEsperadas;
        else
            ADD_FAILURE() << "pre-label " << 200000 + n << ": " << deA.toStdString() << " / " << deB.toStdString();
    }
    EXPECT_EQ(respostasEsperadas, preEtiquetas);
    // A pre-label counts only if the join finds exactly one entry for it. One that was produced
    // twice, or that has no lot entry, drops out and leaves the total below 50.
    EXPECT_EQ(database()
                  .value(QStringLiteral("select count(*) from (select pa.id_pre_etiqueta from xerma_pcp.producao_automatica pa"
                                        " join xerma_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada"
                                        " where pa.id_pre_etiqueta between 200001 and %1 group by pa.id_pre_etiqueta"
                                        " having count(*) = 1) uma")
                             .arg(200000 + preEtiquetas))
                  .toInt(),
              preEtiquetas)
        << "each pre-label has exactly one lot entry";
    // Counts the entries themselves, so one without a box number would leave the total short.
    EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma_pcp.lote_entrada where numero_caixa is not null"
                                              " and id_lote_entrada in (select id_lote_entrada from xerma_pcp.producao_automatica"
                                              " where id_pre_etiqueta between 200001 and %1)").arg(200000 + preEtiquetas)).toInt(),
              preEtiquetas);
}

} // namespace
