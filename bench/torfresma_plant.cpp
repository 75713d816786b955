// What a plant sees of a Torfresma line: the station runs the same good and refused boxes with
// its database reached in several ways, one after the other in one run, and prints one table.
//   direto   the test cluster, directly (its local socket; fsync off)
//   N        the same cluster through a delay proxy of this program adding N ms of round-trip
//            time (half each way, bytes in order); 0: the proxy alone
//   duravel  a cluster of this program's own that flushes its log at every commit (fsync,
//            synchronous_commit and full_page_writes on), directly
// BENCH_AJUSTES lists them, comma separated (default "direto,1,10,duravel").
// For each: BENCH_AQUECIMENTO good boxes (default 10) that are not measured, BENCH_CAIXAS good
// boxes (default 1000), then BENCH_RECUSADAS boxes (default 300) refused because their pre-label
// was produced already; send to reply, median, 99th percentile and maximum; the round trips,
// statements and commits per box of its own steps, of its label job and of both; and the
// database floor: the statements of BENCH_PISO measured good boxes (default 100) replayed bare,
// with the same texts, values, grouping and transactions, over the same connection. Each box is
// sent BENCH_INTERVALO_MS (default 50) after the last reply, once the station waits again.
// BENCH_JSON=file writes the same figures as JSON; BENCH_MOSTRA=1 prints the round trips of one
// good and one refused box of the first setting. The database holds BENCH_HISTORICO boxes of the line's last
// 30 days (default 90,000).
// Needs the tests' PostgreSQL cluster (ERP_PGPORT) and the project's scripts for its own cluster.

#include "core/Encoding.h"
#include "db/DatabaseConnection.h"
#include "db/Query.h"
#include "production/MensagensErro.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"
#include "support/ClusterPrivado.h"
#include "support/ErpTestDatabase.h"
#include "support/PortaLivre.h"
#include "support/RegistroDriverOdbc.h"
#include "ui/MessageBoxes.h"
#include "ui/TF_MensagemPadrao.h"
#include "CapturaCaixas.h"
#include "HistoricoLinha.h"
#include "ImpressoraDeRede.h"
#include "Medicoes.h"
#include "ProxyAtraso.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Relogio = std::chrono::steady_clock;

const int caixasAquecimento = ambienteInt("BENCH_AQUECIMENTO", 10);
const int caixasBoas = ambienteInt("BENCH_CAIXAS", 1000);
const int caixasRecusadas = std::min(ambienteInt("BENCH_RECUSADAS", 300), caixasAquecimento + caixasBoas);
const int caixasDoPiso = std::min(ambienteInt("BENCH_PISO", 100), caixasBoas);
const int intervaloMs = ambienteInt("BENCH_INTERVALO_MS", 50);
const int caixasDoHistorico = ambienteInt("BENCH_HISTORICO", 90000);
constexpr int primeiraPreEtiqueta = 100001;
constexpr int linhaTorfresma = 3;

struct Ajuste {
    QString nome;
    enum Tipo { Direto, Proxy, Duravel } tipo = Direto;
    std::chrono::microseconds idaEVolta{0};
};

std::vector<Ajuste> ajustesPedidos()
{
    const QString lista = qEnvironmentVariableIsSet("BENCH_AJUSTES") ? qEnvironmentVariable("BENCH_AJUSTES")
                                                                     : QStringLiteral("direto,1,10,duravel");
    std::vector<Ajuste> ajustes;
    for (const QString &item : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString nome = item.trimmed();
        bool numero = false;
        const double ms = nome.toDouble(&numero);
        if (nome == QLatin1String("direto"))
            ajustes.push_back({QStringLiteral("direct"), Ajuste::Direto, {}});
        else if (nome == QLatin1String("duravel"))
            ajustes.push_back({QStringLiteral("durable commits"), Ajuste::Duravel, {}});
        else if (numero && ms >= 0)
            ajustes.push_back({QStringLiteral("%1 ms RTT").arg(nome), Ajuste::Proxy,
                               std::chrono::microseconds(qint64(ms * 1000))});
        else
            std::fprintf(stderr, "BENCH_AJUSTES: unknown setting \"%s\", left out\n", qPrintable(nome));
    }
    return ajustes;
}

// The ERP database of one setting: the demo line 3 with its pre-labels, the station's printer on
// loopback, and the history.
void preparaBanco(ErpTestDatabase &banco, quint16 portaImpressora, quint16 portaLinha)
{
    banco.execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:%1'"
                                 " where estacao = 'DEMO-STATION'").arg(portaImpressora));
    banco.execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1, host_automatizacao = null"
                                 " where id_linha_producao = %2").arg(portaLinha).arg(linhaTorfresma));
    banco.execute(QStringLiteral("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,"
                                 " id_tabela_pcp, amostra, data_criacao) select %1 - 1 + n, 3, 1, 5003, 'N', localtimestamp"
                                 " from generate_series(1, %2) n").arg(primeiraPreEtiqueta).arg(caixasAquecimento + caixasBoas));
    banco.execute(QStringLiteral("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1000000 where id_item_tabela_pcp = 6005"));
    preencheHistoricoLinha3(banco, caixasDoHistorico);
}

// The station's connection string: the cluster's socket, or the proxy's port on loopback.
QString conexaoDaEstacao(const ErpTestDatabase &banco, const ProxyAtraso *proxy)
{
    if (!proxy)
        return banco.connectionString();
    return QStringLiteral("Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=%1;Database=%2;Username=%3;"
                          "SSLMode=disable;UseServerSidePrepare=0;CommLog=0;Debug=0;")
        .arg(proxy->porta())
        .arg(banco.name(), ErpServer::superuser());
}

QString soqueteDoCluster()
{
    return QStringLiteral("%1/.s.PGSQL.%2").arg(ErpServer::socketDirectory()).arg(ErpServer::port());
}

// Takes away what a good box recorded (its success row and lot entry), so that its statements
// can run again with the same values.
void desfazCaixa(ErpTestDatabase &banco, int preEtiqueta)
{
    banco.execute(QStringLiteral("delete from xerma_pcp.lote_entrada where id_lote_entrada in (select id_lote_entrada"
                                 " from xerma_pcp.producao_automatica where id_pre_etiqueta = %1 and id_lote_entrada is not null)")
                      .arg(preEtiqueta));
    banco.execute(QStringLiteral("delete from xerma_pcp.producao_automatica where id_pre_etiqueta = %1 and id_lote_entrada is not null")
                      .arg(preEtiqueta));
}

struct Figuras {
    double mediana = 0, p99 = 0, maximo = 0;
};

Figuras figuras(const std::vector<double> &ms)
{
    if (ms.empty())
        return {};
    return {percentil(ms, 0.5), percentil(ms, 0.99), *std::max_element(ms.begin(), ms.end())};
}

// Medians over boxes of one kind: round trips, statements, commits of the box's steps and its
// label job, and the window's (the grid refresh after it).
struct PorCaixa {
    double idas[CapturaCaixas::origens] = {}, comandos[CapturaCaixas::origens] = {}, commits[CapturaCaixas::origens] = {};
    double idasJuntas = 0, comandosJuntos = 0, commitsJuntos = 0;
    double idasJuntasMin = 0, idasJuntasMax = 0;
};

PorCaixa porCaixa(const CapturaCaixas &captura, int de, int ate)
{
    PorCaixa resultado;
    std::vector<double> idas[CapturaCaixas::origens], comandos[CapturaCaixas::origens], commits[CapturaCaixas::origens];
    std::vector<double> idasJuntas, comandosJuntos, commitsJuntos;
    for (int n = de; n < ate; ++n) {
        const CapturaCaixas::Registro &registro = captura.registro(std::size_t(n));
        for (int o = 0; o < CapturaCaixas::origens; ++o) {
            idas[o].push_back(double(registro.por[o].idasEVoltas));
            comandos[o].push_back(double(registro.por[o].comandos));
            commits[o].push_back(double(registro.por[o].commits));
        }
        const auto &caixa = registro.por[CapturaCaixas::Caixa];
        const auto &etiqueta = registro.por[CapturaCaixas::Etiqueta];
        idasJuntas.push_back(double(caixa.idasEVoltas + etiqueta.idasEVoltas));
        comandosJuntos.push_back(double(caixa.comandos + etiqueta.comandos));
        commitsJuntos.push_back(double(caixa.commits + etiqueta.commits));
    }
    for (int o = 0; o < CapturaCaixas::origens; ++o) {
        resultado.idas[o] = percentil(idas[o], 0.5);
        resultado.comandos[o] = percentil(comandos[o], 0.5);
        resultado.commits[o] = percentil(commits[o], 0.5);
    }
    resultado.idasJuntas = percentil(idasJuntas, 0.5);
    resultado.comandosJuntos = percentil(comandosJuntos, 0.5);
    resultado.commitsJuntos = percentil(commitsJuntos, 0.5);
    resultado.idasJuntasMin = percentil(idasJuntas, 0);
    resultado.idasJuntasMax = percentil(idasJuntas, 1);
    return resultado;
}

struct Resultado {
    Ajuste ajuste;
    QString falha;   // the setting could not run: why
    Figuras boas, recusadas, piso;
    PorCaixa contagemBoas, contagemRecusadas;
    // Requests the proxy passed on per box (median), window included: the round trips the
    // network sees; -1 without the proxy.
    double pedidosBoas = -1, pedidosRecusadas = -1;
    int respostasErradas = 0;
    int lotesGravados = 0;
};

// The line's controller, on a thread of its own with blocking socket calls: each box once the
// station shows it waits again, its send-to-reply time, and the box the capture counts for.
class Controlador {
public:
    Controlador(quint16 porta, CapturaCaixas &captura, std::function<bool()> estacaoPronta,
                std::function<quint64()> pedidosDaRede)
        : porta_(porta), captura_(captura), estacaoPronta_(std::move(estacaoPronta)), pedidosDaRede_(std::move(pedidosDaRede))
    {
    }

    // Index n of the run: warm-up and good boxes first, then the refused ones.
    QString leitura(int n) const
    {
        const int boas = caixasAquecimento + caixasBoas;
        const int preEtiqueta = primeiraPreEtiqueta + (n < boas ? n : n - boas);
        return QStringLiteral("000000123%1R1012%20500g").arg(preEtiqueta, 10, 10, QLatin1Char('0'));
    }

    void executa()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, porta_);
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!socket.waitForConnected(5000)) {
            falha = QStringLiteral("the controller could not connect: %1").arg(socket.errorString());
            return;
        }
        const QByteArray sucesso = toWindows1252(QStringLiteral("200: Transação OK"));
        const QByteArray recusada = toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0005);
        const int total = caixasAquecimento + caixasBoas + caixasRecusadas;
        for (int n = 0; n < total; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(intervaloMs));
            while (!estacaoPronta_())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            captura_.caixaAtual(n);
            pedidosNoEnvio.push_back(pedidosDaRede_());
            const Relogio::time_point envio = Relogio::now();
            socket.write(leitura(n).toLatin1());
            socket.flush();
            const QByteArray &esperada = n < caixasAquecimento + caixasBoas ? sucesso : recusada;
            QByteArray resposta;
            while (resposta.size() < esperada.size() && socket.waitForReadyRead(30000))
                resposta += socket.readAll();
            ms.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - envio).count());
            respostas.push_back(resposta);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(intervaloMs));
        while (!estacaoPronta_())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        captura_.caixaAtual(-1);
        pedidosNoEnvio.push_back(pedidosDaRede_());
        socket.disconnectFromHost();
    }

    std::vector<double> ms;
    std::vector<QByteArray> respostas;
    std::vector<quint64> pedidosNoEnvio;   // the network's requests so far at each send, and at the end
    QString falha;

    // The network's requests from the send of box `de` to that of box `ate`, median per box.
    double pedidosPorCaixa(int de, int ate) const
    {
        std::vector<double> pedidos;
        for (int n = de; n < ate; ++n)
            pedidos.push_back(double(pedidosNoEnvio[std::size_t(n) + 1] - pedidosNoEnvio[std::size_t(n)]));
        return percentil(pedidos, 0.5);
    }

private:
    quint16 porta_;
    CapturaCaixas &captura_;
    std::function<bool()> estacaoPronta_;
    std::function<quint64()> pedidosDaRede_;
};

// The window with the real worker on the Torfresma line, running; stopped and closed at the end.
class Estacao {
public:
    Estacao() : janela_(new TF_ProducaoAutomatizada)
    {
        janela_->setWorkerFactory([](TF_ProducaoAutomatizada &janela) {
            return std::unique_ptr<StationWorker>(std::make_unique<TThreadLeitura>(janela));
        });
        janela_->show();
        auto *linhas = janela_->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
        linhas->setCurrentIndex(linhas->findText(QStringLiteral("LINHA 3 - TORFRESMA")));
        janela_->HabilitaBotaoInicio();
        janela_->btnInicioClick();
    }
    ~Estacao()
    {
        if (janela_->findChild<QPushButton *>(QStringLiteral("btnInicio"))->text() == QStringLiteral("Parar"))
            janela_->btnInicioClick();
        janela_->close();   // waits for the worker; the window deletes itself
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Estacao(const Estacao &) = delete;
    Estacao &operator=(const Estacao &) = delete;

    QString status() const { return janela_->findChild<QLineEdit *>(QStringLiteral("edtprogresso"))->text(); }
    bool executando() const { return janela_->worker() && janela_->worker()->isRunning(); }
    // Waiting for the next box (user-interface thread).
    bool pronta() const
    {
        return executando() && status().startsWith(QStringLiteral("ERP Disponível - Aguardando"))
            && janela_->handOver().emEspera(HandOverFields::RetornossServerAutomatizacao);
    }
    QObject *janela() const { return janela_; }

private:
    TF_ProducaoAutomatizada *janela_;
};

// Asked from the controller's thread, answered on the user-interface thread.
bool prontaPerguntando(const Estacao &estacao)
{
    bool pronta = false;
    QMetaObject::invokeMethod(estacao.janela(), [&] { pronta = estacao.pronta(); }, Qt::BlockingQueuedConnection);
    return pronta;
}

// A cluster of this program's own whose commits are durable.
std::unique_ptr<ClusterPrivado> clusterDuravel(QString &falha)
{
    auto cluster = std::make_unique<ClusterPrivado>();
    if (!cluster->pronto()) {
        falha = QStringLiteral("own cluster: ") + cluster->failure();
        return nullptr;
    }
    DatabaseConnection admin(QStringLiteral("BENCH_DURAVEL_%1").arg(getpid()));
    admin.open(cluster->connectionString(QStringLiteral("postgres")));
    for (const char *sql : {"alter system set fsync = on", "alter system set synchronous_commit = on",
                            "alter system set full_page_writes = on", "select pg_reload_conf()"}) {
        Query comando(admin.aliasName(), QString::fromLatin1(sql));
        comando.exec();
    }
    // The reload reaches the server's processes a moment later; new sessions read it.
    for (const char *nome : {"fsync", "synchronous_commit", "full_page_writes"}) {
        DatabaseConnection nova(QStringLiteral("BENCH_DURAVEL_VE_%1").arg(getpid()));
        nova.open(cluster->connectionString(QStringLiteral("postgres")));
        Query mostra(nova.aliasName(), QStringLiteral("select setting from pg_settings where name = '%1'").arg(QLatin1String(nome)));
        for (int vez = 0; vez < 100; ++vez) {
            mostra.open();
            if (mostra.value(0).toString() == QLatin1String("on"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (mostra.value(0).toString() != QLatin1String("on")) {
            falha = QStringLiteral("own cluster: %1 is not on").arg(QLatin1String(nome));
            return nullptr;
        }
    }
    return cluster;
}

// Points the test database fixture (and the station's settings) at a cluster while it lives.
class AmbienteDoCluster {
public:
    explicit AmbienteDoCluster(const ClusterPrivado &cluster)
    {
        const QProcessEnvironment ambiente = cluster.ambiente();
        for (const char *nome : {"ERP_PGPORT", "ERP_PGHOST", "STATION_SETTINGS"}) {
            antes_.push_back({nome, qgetenv(nome), qEnvironmentVariableIsSet(nome)});
            qputenv(nome, ambiente.value(QString::fromLatin1(nome)).toLocal8Bit());
        }
    }
    ~AmbienteDoCluster()
    {
        for (const auto &[nome, valor, havia] : antes_) {
            if (havia)
                qputenv(nome, valor);
            else
                qunsetenv(nome);
        }
    }
    AmbienteDoCluster(const AmbienteDoCluster &) = delete;
    AmbienteDoCluster &operator=(const AmbienteDoCluster &) = delete;

private:
    struct Variavel {
        const char *nome;
        QByteArray valor;
        bool havia;
    };
    std::vector<Variavel> antes_;
};

Resultado executaAjuste(const Ajuste &ajuste, ImpressoraDeRede &impressora, bool mostraCaixa)
{
    Resultado resultado;
    resultado.ajuste = ajuste;
    std::unique_ptr<ClusterPrivado> cluster;
    std::optional<AmbienteDoCluster> ambiente;
    if (ajuste.tipo == Ajuste::Duravel) {
        cluster = clusterDuravel(resultado.falha);
        if (!cluster)
            return resultado;
        ambiente.emplace(*cluster);
    }
    ErpTestDatabase banco(QStringLiteral("BENCH_ADMIN_%1").arg(getpid()));
    const PortaLivre reservaLinha;
    const quint16 portaLinha = reservaLinha.numero();
    preparaBanco(banco, impressora.porta(), portaLinha);

    std::unique_ptr<ProxyAtraso> proxy;
    if (ajuste.tipo == Ajuste::Proxy)
        proxy = std::make_unique<ProxyAtraso>(soqueteDoCluster(), ajuste.idaEVolta);
    DatabaseConnection conexao(QStringLiteral("Data_Base"));
    conexao.open(conexaoDaEstacao(banco, proxy.get()));

    const int total = caixasAquecimento + caixasBoas + caixasRecusadas;
    CapturaCaixas captura(conexao, std::size_t(total));
    {
        Estacao estacao;
        if (!processaAte([&] { return estacao.pronta(); }, 60000)) {
            resultado.falha = QStringLiteral("the station did not start: %1").arg(estacao.status());
            return resultado;
        }
        Controlador controlador(portaLinha, captura, [&] { return prontaPerguntando(estacao); },
                                [&] { return proxy ? proxy->pedidos() : 0; });
        std::atomic<bool> terminou = false;
        std::thread linha([&] {
            controlador.executa();
            terminou = true;
        });
        processaAte([&] { return terminou.load(); }, 24 * 3600 * 1000);
        linha.join();
        if (!controlador.falha.isEmpty()) {
            resultado.falha = controlador.falha;
            return resultado;
        }

        const int fimBoas = caixasAquecimento + caixasBoas;
        std::vector<double> boas(controlador.ms.begin() + caixasAquecimento, controlador.ms.begin() + fimBoas);
        std::vector<double> recusadas(controlador.ms.begin() + fimBoas, controlador.ms.end());
        resultado.boas = figuras(boas);
        resultado.recusadas = figuras(recusadas);
        for (int n = 0; n < total; ++n) {
            const bool boa = n < fimBoas;
            const QByteArray &resposta = controlador.respostas[std::size_t(n)];
            const QByteArray esperada = toWindows1252(boa ? QStringLiteral("200: Transação OK")
                                                          : QStringLiteral("400: ") + MensagensErro::ERROR_0005);
            if (resposta != esperada) {
                if (++resultado.respostasErradas <= 3)
                    std::fprintf(stderr, "%s: box %d (%s) answered \"%s\"\n", qPrintable(ajuste.nome), n,
                                 boa ? "good" : "refused", resposta.constData());
            }
        }
        resultado.contagemBoas = porCaixa(captura, caixasAquecimento, fimBoas);
        resultado.contagemRecusadas = porCaixa(captura, fimBoas, total);
        if (proxy) {
            resultado.pedidosBoas = controlador.pedidosPorCaixa(caixasAquecimento, fimBoas);
            resultado.pedidosRecusadas = controlador.pedidosPorCaixa(fimBoas, total);
        }
        if (mostraCaixa && caixasBoas > 0)
            std::printf("round trips of a good box (%s):\n%s", qPrintable(ajuste.nome),
                        qPrintable(CapturaCaixas::descreve(captura.registro(std::size_t(caixasAquecimento)).idas)));
        if (mostraCaixa && caixasRecusadas > 0)
            std::printf("round trips of a refused box (%s):\n%s", qPrintable(ajuste.nome),
                        qPrintable(CapturaCaixas::descreve(captura.registro(std::size_t(fimBoas)).idas)));
    }
    // The database floor: the last measured good boxes replayed bare, each after what it
    // recorded was taken away again.
    std::vector<double> piso;
    for (int n = caixasAquecimento + caixasBoas - caixasDoPiso; n < caixasAquecimento + caixasBoas; ++n) {
        desfazCaixa(banco, primeiraPreEtiqueta + n);
        const Relogio::time_point inicio = Relogio::now();
        CapturaCaixas::repete(conexao, captura.registro(std::size_t(n)).idas);
        piso.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    }
    resultado.piso = figuras(piso);
    resultado.lotesGravados =
        banco.value(QStringLiteral("select count(*) from xerma_pcp.producao_automatica where id_linha_producao = 3"
                                   " and id_pre_etiqueta between %1 and %2 and id_lote_entrada is not null")
                        .arg(primeiraPreEtiqueta)
                        .arg(primeiraPreEtiqueta + caixasAquecimento + caixasBoas - 1))
            .toInt();
    return resultado;
}

QString contagens(const PorCaixa &c, double PorCaixa::*juntas, const double (PorCaixa::*por)[CapturaCaixas::origens])
{
    return QStringLiteral("%1+%2=%3").arg((c.*por)[CapturaCaixas::Caixa]).arg((c.*por)[CapturaCaixas::Etiqueta]).arg(c.*juntas);
}

void imprimeTabela(const std::vector<Resultado> &resultados)
{
    std::printf("\n%d good boxes (after %d not measured), %d refused (pre-label produced already); %d ms between a reply"
                " and the next box; %d boxes of history\n",
                caixasBoas, caixasAquecimento, caixasRecusadas, intervaloMs, caixasDoHistorico);
    std::printf("times in ms from send to reply; per box (median): box steps + label job = both; grid: the window's"
                " round trips after the box; net: requests that crossed the proxy per box, all included; floor: the good"
                " box's statements replayed bare\n\n");
    std::printf("%-16s %-8s %8s %8s %8s | %-11s %-11s %-9s %5s %5s | %8s %8s\n", "setting", "boxes", "median", "p99", "max",
                "round trips", "statements", "commits", "grid", "net", "floor", "floor99");
    for (const Resultado &r : resultados) {
        if (!r.falha.isEmpty()) {
            std::printf("%-16s FAILED: %s\n", qPrintable(r.ajuste.nome), qPrintable(r.falha));
            continue;
        }
        for (const bool boa : {true, false}) {
            const Figuras &f = boa ? r.boas : r.recusadas;
            const PorCaixa &c = boa ? r.contagemBoas : r.contagemRecusadas;
            const double pedidos = boa ? r.pedidosBoas : r.pedidosRecusadas;
            std::printf("%-16s %-8s %8.2f %8.2f %8.2f | %-11s %-11s %-9s %5.0f %5s |", boa ? qPrintable(r.ajuste.nome) : "",
                        boa ? "good" : "refused", f.mediana, f.p99, f.maximo,
                        qPrintable(contagens(c, &PorCaixa::idasJuntas, &PorCaixa::idas)),
                        qPrintable(contagens(c, &PorCaixa::comandosJuntos, &PorCaixa::comandos)),
                        qPrintable(contagens(c, &PorCaixa::commitsJuntos, &PorCaixa::commits)),
                        c.idas[CapturaCaixas::Janela], pedidos < 0 ? "" : qPrintable(QString::number(pedidos)));
            if (boa && caixasDoPiso > 0)
                std::printf(" %8.2f %8.2f\n", r.piso.mediana, r.piso.p99);
            else
                std::printf(" %8s %8s\n", "", "");
        }
        if (r.respostasErradas > 0)
            std::printf("%-16s %d boxes had another reply than expected\n", "", r.respostasErradas);
        if (r.lotesGravados != caixasAquecimento + caixasBoas)
            std::printf("%-16s %d good boxes recorded a lot entry, of %d\n", "", r.lotesGravados, caixasAquecimento + caixasBoas);
    }
}

QJsonObject comoJson(const Figuras &f)
{
    return {{"median_ms", f.mediana}, {"p99_ms", f.p99}, {"max_ms", f.maximo}};
}

QJsonObject comoJson(const PorCaixa &c)
{
    auto origem = [&](int o) {
        return QJsonObject{{"round_trips", c.idas[o]}, {"statements", c.comandos[o]}, {"commits", c.commits[o]}};
    };
    return {{"box", origem(CapturaCaixas::Caixa)},
            {"label_job", origem(CapturaCaixas::Etiqueta)},
            {"both", QJsonObject{{"round_trips", c.idasJuntas}, {"statements", c.comandosJuntos}, {"commits", c.commitsJuntos},
                                 {"round_trips_min", c.idasJuntasMin}, {"round_trips_max", c.idasJuntasMax}}},
            {"window_after", origem(CapturaCaixas::Janela)}};
}

void escreveJson(const QString &arquivo, const std::vector<Resultado> &resultados)
{
    QJsonArray ajustes;
    for (const Resultado &r : resultados) {
        QJsonObject ajuste{{"setting", r.ajuste.nome}, {"rtt_ms", double(r.ajuste.idaEVolta.count()) / 1000.0}};
        if (!r.falha.isEmpty()) {
            ajuste[QStringLiteral("failure")] = r.falha;
        } else {
            ajuste[QStringLiteral("good")] = QJsonObject{{"times", comoJson(r.boas)}, {"per_box", comoJson(r.contagemBoas)}};
            ajuste[QStringLiteral("refused")] =
                QJsonObject{{"times", comoJson(r.recusadas)}, {"per_box", comoJson(r.contagemRecusadas)}};
            ajuste[QStringLiteral("database_floor")] = comoJson(r.piso);
            if (r.pedidosBoas >= 0) {
                ajuste[QStringLiteral("network_requests_per_good_box")] = r.pedidosBoas;
                ajuste[QStringLiteral("network_requests_per_refused_box")] = r.pedidosRecusadas;
            }
            ajuste[QStringLiteral("other_replies")] = r.respostasErradas;
            ajuste[QStringLiteral("lot_entries_recorded")] = r.lotesGravados;
        }
        ajustes.append(ajuste);
    }
    const QJsonObject raiz{{"good_boxes", caixasBoas},   {"warm_up_boxes", caixasAquecimento},
                           {"refused_boxes", caixasRecusadas}, {"pause_ms", intervaloMs},
                           {"history_boxes", caixasDoHistorico}, {"floor_boxes", caixasDoPiso},
                           {"settings", ajustes}};
    QFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(arquivo), qPrintable(saida.errorString()));
        return;
    }
    saida.write(QJsonDocument(raiz).toJson());
}

} // namespace

int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pastaLog;
    // The own cluster's folder is made in there too, and its server runs as another user.
    QFile::setPermissions(pastaLog.path(), QFile::permissions(pastaLog.path()) | QFile::ExeGroup | QFile::ExeOther);
    qputenv("STATION_LOG_PASTA", pastaLog.path().toLocal8Bit());
    qputenv("TMPDIR", pastaLog.path().toLocal8Bit());
    qputenv("ClientName", "DEMO-STATION");
    MessageBoxes::ScopedAnswerer respostas(
        [](const MessageRequest &pedido) {
            std::fprintf(stderr, "message: %s\n", qPrintable(pedido.text));
            return QMessageBox::Ok;
        },
        [](QDialog &dialogo) {
            if (auto *mensagem = dynamic_cast<TF_MensagemPadrao *>(&dialogo))
                std::fprintf(stderr, "label message: %s\n", qPrintable(mensagem->lblMsg->text()));
            return int(QDialog::Accepted);
        });

    ImpressoraDeRede impressora;
    const bool mostraCaixa = ambienteInt("BENCH_MOSTRA", 0) != 0;
    std::vector<Resultado> resultados;
    for (const Ajuste &ajuste : ajustesPedidos()) {
        std::fprintf(stderr, "setting: %s\n", qPrintable(ajuste.nome));
        try {
            resultados.push_back(executaAjuste(ajuste, impressora, mostraCaixa && resultados.empty()));
        } catch (const std::exception &erro) {
            Resultado falhou;
            falhou.ajuste = ajuste;
            falhou.falha = QString::fromUtf8(erro.what());
            resultados.push_back(falhou);
        }
    }
    imprimeTabela(resultados);
    if (const QString json = qEnvironmentVariable("BENCH_JSON"); !json.isEmpty())
        escreveJson(json, resultados);
    return std::all_of(resultados.begin(), resultados.end(), [](const Resultado &r) { return r.falha.isEmpty(); }) ? 0 : 1;
}
