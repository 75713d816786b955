// The database server restarts while a Torfresma line runs through the host program: the box in
// flight is refused, and the station, restarting by itself, answers good boxes again soon after
// the database is back.

#include "db/DatabaseConnection.h"
#include "db/Query.h"
#include "support/LeituraCaixa.h"
#include "support/PortaLivre.h"
#include "support/ClusterPrivado.h"
#include "support/PortaLivre.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

constexpr int linhaTorfresma = 3;

// Runs the event loop until the condition holds, the host has ended or the time is up.
bool esperaComHospedeiro(const QProcess &host, const std::function<bool()> &condicao, int limiteMs = 60000)
{
    const QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        if (host.state() == QProcess::NotRunning || prazo.hasExpired())
            return condicao();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString logDaEstacao(const QTemporaryDir &pasta)
{
    QString texto;
    for (const QString &nome : QDir(pasta.path()).entryList({QStringLiteral("estacao_*.log")})) {
        QFile arquivo(QDir(pasta.path()).filePath(nome));
        if (arquivo.open(QIODevice::ReadOnly))
            texto += QString::fromUtf8(arquivo.readAll());
    }
    return texto;
}

// A network label printer on loopback that takes whatever it is sent.
class ImpressoraDeRede : public QTcpServer {
public:
    ImpressoraDeRede()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *conexao = nextPendingConnection()) {
                connect(conexao, &QTcpSocket::readyRead, conexao, [conexao] { conexao->readAll(); });
                connect(conexao, &QTcpSocket::disconnected, conexao, &QObject::deleteLater);
            }
        });
    }
};

// The line's controller: connects to the station's listening port and sends box readings.
class ControladorTorfresma {
public:
    explicit ControladorTorfresma(quint16 porta) : porta_(porta) {}

    // Connects once the station listens.
    bool conecta(const QProcess &host, int limiteMs)
    {
        return esperaComHospedeiro(
            host,
            [&] {
                if (socket_.state() == QAbstractSocket::ConnectedState)
                    return true;
                socket_.abort();
                socket_.connectToHost(QHostAddress::LocalHost, porta_);
                return socket_.waitForConnected(200);
            },
            limiteMs);
    }
    bool conectado() const { return socket_.state() == QAbstractSocket::ConnectedState; }

    // Sends a reading and returns the station's reply (empty when none came).
    QString envia(const QProcess &host, const QString &leitura, int limiteMs = 60000)
    {
        escreve(leitura);
        return resposta(host, limiteMs);
    }
    void escreve(const QString &leitura)
    {
        recebido_.clear();
        socket_.write(leitura.toLatin1());
        socket_.flush();
    }
    // The station's reply to what was written (empty when none came).
    QString resposta(const QProcess &host, int limiteMs = 60000)
    {
        esperaComHospedeiro(
            host,
            [&] {
                recebido_ += socket_.readAll();
                return !recebido_.isEmpty() || socket_.state() != QAbstractSocket::ConnectedState;
            },
            limiteMs);
        recebido_ += socket_.readAll();
        return QString::fromLatin1(recebido_);
    }

    // Waits until the station has closed the connection.
    bool aguardaDesconexao(const QProcess &host)
    {
        return esperaComHospedeiro(host, [&] {
            socket_.readAll();
            return socket_.state() != QAbstractSocket::ConnectedState;
        });
    }

private:
    quint16 porta_;
    QTcpSocket socket_;
    QByteArray recebido_;
};

// A good box of the demo line: product 123 unless said, a pre-label of its own, 12 pieces, 20.5 kg.
QString caixaBoa(int preEtiqueta, const QString &produto = QStringLiteral("123"))
{
    return leitura(produto, preEtiqueta, 12, 20500);
}

void executa(DatabaseConnection &banco, const QStringList &comandos)
{
    for (const QString &sql : comandos) {
        Query comando(banco.aliasName(), sql);
        comando.exec();
    }
}

Variant valor(DatabaseConnection &banco, const QString &sql)
{
    Query consulta(banco.aliasName(), QStringLiteral("select (%1) valor").arg(sql));
    consulta.open();
    return consulta.field(QStringLiteral("valor"));
}

// Starts the host program on the demo Torfresma line of the cluster, its log in the given folder.
void iniciaHospedeiro(QProcess &host, const ClusterPrivado &cluster, const QTemporaryDir &pastaLog,
                      const QStringList &opcoes, const QStringList &configuracao = {})
{
    QProcessEnvironment ambiente = cluster.ambiente();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("STATION_LOG_PASTA"), pastaLog.path());
    ambiente.insert(QStringLiteral("TMPDIR"), pastaLog.path());
    ambiente.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO-STATION"));
    for (const QString &par : configuracao)
        ambiente.insert(par.section(QLatin1Char('='), 0, 0), par.section(QLatin1Char('='), 1));
    host.setProcessEnvironment(ambiente);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("erp_host")),
               QStringList{QStringLiteral("--connect"), cluster.connectionString(), QStringLiteral("--line"),
                           QString::number(linhaTorfresma), QStringLiteral("--start"), QStringLiteral("--quit-after"),
                           QStringLiteral("600")}
                   + opcoes);
}

// The demo station prints to the loopback printer and its Torfresma line listens on the port.
QStringList linhaEImpressora(quint16 portaImpressora, quint16 portaLinha)
{
    return {QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:%1'"
                           " where estacao = 'DEMO-STATION'").arg(portaImpressora),
            QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1, host_automatizacao = null"
                           " where id_linha_producao = %2").arg(portaLinha).arg(linhaTorfresma)};
}

struct ModoReinicio {
    const char *nome;
    QStringList opcoes;          // of the host program
    QStringList configuracao;    // environment NAME=value of the installation settings
    bool paradaLonga = false;    // the server stops and starts later, instead of a fast restart
};

void PrintTo(const ModoReinicio &modo, std::ostream *saida)
{
    *saida << modo.nome;
}

// The host program ends with the test, whatever its outcome.
struct HospedeiroDoTeste : QProcess {
    ~HospedeiroDoTeste() override
    {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(30000)) {
            kill();
            waitForFinished();
        }
    }
};

class ReinicioBancoDadosTest : public ::testing::TestWithParam<ModoReinicio> {};

TEST_P(ReinicioBancoDadosTest, AStationThatRestartsByItselfAnswersAGoodBoxSoonAfterTheDatabaseIsBack)
{
    ClusterPrivado cluster;
    ASSERT_TRUE(cluster.pronto()) << cluster.failure().toStdString();

    ImpressoraDeRede impressora;
    const PortaLivre portaDaLinha;
    const quint16 portaLinha = portaDaLinha.numero();
    {
        DatabaseConnection banco(QStringLiteral("CLUSTER_PRIVADO"));
        banco.open(cluster.connectionString());
        executa(banco, linhaEImpressora(impressora.serverPort(), portaLinha));
        executa(banco, {QStringLiteral("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,"
                                       " id_tabela_pcp, amostra, data_criacao) select 100000 + n, 3, 1, 5003, 'N', localtimestamp"
                                       " from generate_series(1, 10) n"),
                        QStringLiteral("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1000 where id_item_tabela_pcp = 6005")});
    }

    QTemporaryDir pastaLog;
    HospedeiroDoTeste host;
    iniciaHospedeiro(host, cluster, pastaLog, GetParam().opcoes, GetParam().configuracao);
    ASSERT_TRUE(host.waitForStarted());
    const auto saida = [&] { return (QString::fromLocal8Bit(host.readAll()) + logDaEstacao(pastaLog)).toStdString(); };

    ControladorTorfresma controlador(portaLinha);
    ASSERT_TRUE(controlador.conecta(host, 60000)) << saida();
    ASSERT_EQ(controlador.envia(host, caixaBoa(100001)), QStringLiteral("200: Transação OK")) << saida();

    if (GetParam().paradaLonga)
        ASSERT_TRUE(cluster.para()) << cluster.failure().toStdString();
    else
        ASSERT_TRUE(cluster.reinicia()) << cluster.failure().toStdString();

    // The box in flight meets the lost connection: refused with the error while the controller
    // is still connected, and the run ends.
    const QString recusa = controlador.envia(host, caixaBoa(100002));
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("400: "))) << recusa.toStdString() << saida();
    EXPECT_GT(recusa.size(), 5) << recusa.toStdString();
    EXPECT_TRUE(controlador.aguardaDesconexao(host)) << saida();

    if (GetParam().paradaLonga) {
        // The station keeps trying while the database is away.
        ASSERT_TRUE(esperaComHospedeiro(host, [&] { return logDaEstacao(pastaLog).contains(QStringLiteral("o banco de dados não responde")); }))
            << saida();
        ASSERT_TRUE(cluster.inicia()) << cluster.failure().toStdString();
    }
    QElapsedTimer desdeAVolta;
    desdeAVolta.start();

    // The new run listens again and records a good box.
    ASSERT_TRUE(controlador.conecta(host, 30000)) << saida();
    const QString resposta = controlador.envia(host, caixaBoa(100003), 30000);
    EXPECT_EQ(resposta, QStringLiteral("200: Transação OK")) << saida();
    EXPECT_LT(desdeAVolta.elapsed(), 30000);

    const QString log = logDaEstacao(pastaLog);
    EXPECT_TRUE(log.contains(QStringLiteral("conexão com o banco de dados perdida"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("conexão com o banco de dados restabelecida"))) << log.toStdString();

    host.terminate();
    EXPECT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << saida();
}

INSTANTIATE_TEST_SUITE_P(
    Modos, ReinicioBancoDadosTest,
    ::testing::Values(ModoReinicio{"OpcaoDoHospedeiro", {QStringLiteral("--restart-automatically")}, {}},
                      ModoReinicio{"ConfiguracaoDaInstalacao", {}, {QStringLiteral("STATION_RESTART_AUTOMATIC=1")}},
                      ModoReinicio{"BancoParadoPorUmTempo", {QStringLiteral("--restart-automatically")}, {}, true}),
    [](const ::testing::TestParamInfo<ModoReinicio> &info) { return std::string(info.param.nome); });

// The server restarts while a box is half way through its record: its lot and pre-label writes
// are already made, its success row waits. None of the box stays, and once the station is back
// the same box is produced once, its weight counted once in its lot.
TEST(ReinicioBancoDadosCaixaEmCurso, ABoxCutOffHalfWayLeavesNothingAndIsProducedOnceAfterwards)
{
    ClusterPrivado cluster;
    ASSERT_TRUE(cluster.pronto()) << cluster.failure().toStdString();
    ImpressoraDeRede impressora;
    const PortaLivre portaDaLinha;
    const quint16 portaLinha = portaDaLinha.numero();
    const QString estadoDaCaixa =
        QStringLiteral("select concat_ws(' | ', (select count(*) from xerma_pcp.lote_entrada where producao = 1),"
                       " (select count(*) from xerma_pcp.lote_separacao),"
                       " (select coalesce(id_lote_separacao::text, '-') from xerma_pcp.pre_etiqueta where id_pre_etiqueta = 3011))");
    {
        DatabaseConnection banco(QStringLiteral("CLUSTER_PRIVADO"));
        banco.open(cluster.connectionString());
        executa(banco, linhaEImpressora(impressora.serverPort(), portaLinha));
        executa(banco, {// The success row waits for a lock this session holds.
                        QStringLiteral("create function public.espera_sucesso() returns trigger language plpgsql as $$ begin "
                                       "if new.mensagem_erro = 'Gerado Lote Entrada' then perform pg_advisory_lock(4242); end if;"
                                       " return new; end $$"),
                        QStringLiteral("create trigger espera_sucesso before insert on xerma_pcp.producao_automatica "
                                       "for each row execute function public.espera_sucesso()")});
        ASSERT_EQ(valor(banco, estadoDaCaixa).toString(), QStringLiteral("0 | 0 | -"));
        executa(banco, {QStringLiteral("select pg_advisory_lock(4242)")});

        QTemporaryDir pastaLog;
        HospedeiroDoTeste host;
        iniciaHospedeiro(host, cluster, pastaLog, {QStringLiteral("--restart-automatically")});
        ASSERT_TRUE(host.waitForStarted());
        const auto saida = [&] { return (QString::fromLocal8Bit(host.readAll()) + logDaEstacao(pastaLog)).toStdString(); };

        ControladorTorfresma controlador(portaLinha);
        ASSERT_TRUE(controlador.conecta(host, 60000)) << saida();
        controlador.escreve(caixaBoa(3011, QStringLiteral("789")));
        ASSERT_TRUE(esperaComHospedeiro(host, [&] {
            return valor(banco, QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and not granted")).toInt() == 1;
        })) << saida();

        ASSERT_TRUE(cluster.reinicia()) << cluster.failure().toStdString();
        EXPECT_TRUE(controlador.resposta(host).startsWith(QStringLiteral("400: "))) << saida();
        EXPECT_TRUE(controlador.aguardaDesconexao(host)) << saida();

        DatabaseConnection depois(QStringLiteral("CLUSTER_PRIVADO_DEPOIS"));
        depois.open(cluster.connectionString());
        EXPECT_EQ(valor(depois, estadoDaCaixa).toString(), QStringLiteral("0 | 0 | -")) << "nothing of the box in flight stays";
        executa(depois, {QStringLiteral("drop trigger espera_sucesso on xerma_pcp.producao_automatica")});

        // Weighed again: a reading that differs from the one the station last took.
        ASSERT_TRUE(controlador.conecta(host, 30000)) << saida();
        EXPECT_EQ(controlador.envia(host, QStringLiteral("0000007890000003011R1012%20600g")), QStringLiteral("200: Transação OK"))
            << saida();
        EXPECT_EQ(valor(depois, estadoDaCaixa).toString().section(QLatin1Char('|'), 0, 1).trimmed(), QStringLiteral("1 | 1"));
        EXPECT_EQ(valor(depois, QStringLiteral("select l.peso_produzido || '/' || p.peso_liquido from xerma_pcp.lote_separacao l,"
                                               " xerma_pcp.pre_etiqueta p where p.id_lote_separacao = l.id_lote_separacao"
                                               " and p.id_pre_etiqueta = 3011")).toString(),
                  QStringLiteral("19.680/19.680"));
    }
}

} // namespace
