// Several stations on one database: BENCH_ESTACOES (default 8) host programs, each a station PC
// of its own with its own connection, each on a Torfresma line of its own whose controller sends
// good boxes as fast as they are answered, for BENCH_SEGUNDOS (default 60). Separate processes,
// as at a plant: in one process every station would share the one connection of the alias, one
// statement at a time. Prints the boxes per second of them all, each station's median and 99th
// percentile from send to "200", and checks that every box answered "200" was recorded once:
// one lot entry for its pre-label, none for a pre-label twice, no box number twice. A FAIL line
// and exit code 1 when not. BENCH_JSON=file writes the figures as JSON. The database holds
// BENCH_HISTORICO boxes of line 3's last 30 days (default 90,000).
// Needs the tests' PostgreSQL cluster (ERP_PGPORT) and the built erp_host beside this program.

#include "core/Encoding.h"
#include "db/Query.h"
#include "host/ErpHostProcess.h"
#include "support/ErpBuilders.h"
#include "support/PortaLivre.h"
#include "support/ErpTestDatabase.h"
#include "support/RegistroDriverOdbc.h"
#include "HistoricoLinha.h"
#include "ImpressoraDeRede.h"
#include "Medicoes.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

const int estacoes = ambienteInt("BENCH_ESTACOES", 8);
// Length of the sending window. The default pre-labels per station follow from it: 60 s gives
// max(1000, 60 * 200) = 12000, and a window under 5 s still gets 1000.
const int segundos = ambienteInt("BENCH_SEGUNDOS", 60);
// Pre-labels per station: more than a station can produce in the time.
const int preEtiquetasPorEstacao = ambienteInt("BENCH_PRE_ETIQUETAS", std::max(1000, segundos * 200));
const int caixasDoHistorico = ambienteInt("BENCH_HISTORICO", 90000);

// A line of its own, set up as the demo Torfresma line 3 (storage location, process, error
// label), with a production order of product 123 like line 3's, and its pre-labels.
struct LinhaDaEstacao {
    // Database keys are held as double here, so they are put into SQL and arguments with
    // QString::number(x, 'f', 0). The default format keeps six digits and would turn larger keys
    // into exponent notation.
    double linha = 0;
    double tabela = 0;
    // Shared because the struct is copied, into main's list and again into each Estacao: the
    // copies hold the same reservation.
    std::shared_ptr<const PortaLivre> reserva;   // keeps the line's port for the run
    quint16 porta = 0;
    // First of preEtiquetasPorEstacao consecutive numbers; the controller sends this number plus n
    // as its box n.
    int primeiraPreEtiqueta = 0;
};

// Builds the rows from the outside in: the line, its process, the production order with its item
// and opening record, then the pre-labels that refer to line and order. Each builder call makes
// the row first, and the update after it copies in the columns that come from the demo rows.
LinhaDaEstacao criaLinhaDaEstacao(ErpTestDatabase &banco, int indice)
{
    LinhaDaEstacao criada;
    // The port is reserved before the line's row is made, because the row stores its number for
    // the station and the controller connects to the same one.
    criada.reserva = std::make_shared<const PortaLivre>();
    criada.porta = criada.reserva->numero();
    ErpBuilders::Linha linha;
    // Index 0 becomes "LINHA 11 - TORFRESMA", index 7 "LINHA 18 - TORFRESMA".
    linha.descricao = QStringLiteral("LINHA %1 - TORFRESMA").arg(indice + 11);
    linha.fornecedor = QStringLiteral("Torfresma");
    linha.porta = criada.porta;
    linha.imprimeEtiquetaErro = true;
    criada.linha = ErpBuilders::criaLinha(linha);
    const QString id = QString::number(criada.linha, 'f', 0);
    banco.execute(QStringLiteral("update xerma_pcp.linha_producao l set (id_layout_pre_etq_erro, codigo_almoxarifado_producao,"
                                 " tipo_processo, codigo_fabrica, desativar_controle_pc_produz, permite_selecionar_op) ="
                                 " (select id_layout_pre_etq_erro, codigo_almoxarifado_producao, tipo_processo, codigo_fabrica,"
                                 " desativar_controle_pc_produz, permite_selecionar_op from xerma_pcp.linha_producao"
                                 " where id_linha_producao = 3) where l.id_linha_producao = %1").arg(id));
    // One new key is fetched for the whole statement, so each row the select returns would get the
    // same id_linha_producao_processo.
    banco.execute(QStringLiteral("insert into xerma_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao,"
                                 " id_processo, sequencia, pesagem_entrada, pesagem_saida, agrupar, imprimir_etiqueta,"
                                 " codigo_almoxarifado) select %1, %2, id_processo, sequencia, pesagem_entrada, pesagem_saida,"
                                 " agrupar, imprimir_etiqueta, codigo_almoxarifado from xerma_pcp.linha_producao_processo"
                                 " where id_linha_producao = 3")
                      .arg(QString::number(ErpBuilders::novaChave(), 'f', 0), id));

    ErpBuilders::OrdemItem ordem;
    ordem.linha = criada.linha;
    ordem.produto = 1;   // code 123
    // Far above the number of boxes a station has pre-labels for (12000 by default), so the
    // order's quantity is not reached during a run.
    ordem.quantidadeProduzir = 10000000;
    const ErpBuilders::OrdemCriada op = ErpBuilders::criaOrdemItem(ordem);
    criada.tabela = op.tabela;
    // The order and, below, its item get the settings of the demo order 5003 and its item 6005,
    // matched column by column by position.
    banco.execute(QStringLiteral("update xerma_pcp.tabela_pcp t set (operacao, prioridade) = (select operacao, prioridade"
                                 " from xerma_pcp.tabela_pcp where id_tabela_pcp = 5003) where t.id_tabela_pcp = %1")
                      .arg(QString::number(op.tabela, 'f', 0)));
    banco.execute(QStringLiteral("update xerma_pcp.item_tabela_pcp i set (prioridade_producao, id_processo, id_parametro_lote,"
                                 " tolerancia, qtd_minima_pecas, qtd_maxima_pecas, dias_validade, dias_congelamento, id_idioma,"
                                 " id_layout_exp, fator_rastreabilidade_desossa) = (select prioridade_producao, id_processo,"
                                 " id_parametro_lote, tolerancia, qtd_minima_pecas, qtd_maxima_pecas, dias_validade,"
                                 " dias_congelamento, id_idioma, id_layout_exp, fator_rastreabilidade_desossa"
                                 " from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005) where i.id_item_tabela_pcp = %1")
                      .arg(QString::number(op.item, 'f', 0)));
    // The order's key serves as the key of its history row as well. The start is today's midnight,
    // so it lies before any box of the run unless the clock is set back.
    banco.execute(QStringLiteral("insert into xerma_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp,"
                                 " data_inicio, situacao) values (%1, %1, current_date::timestamp(0), 'S')")
                      .arg(QString::number(op.tabela, 'f', 0)));

    // The pre-labels in one statement (the builder makes one a statement; a run needs thousands).
    ErpBuilders::PreEtiqueta primeira;
    primeira.linha = criada.linha;
    primeira.produto = 1;
    primeira.tabela = op.tabela;
    // Each station has a block of a million numbers: station 0 starts at 3000000, station 1 at
    // 4000000. The blocks stay apart as long as BENCH_PRE_ETIQUETAS is not above 1000000.
    primeira.id = 3000000 + indice * 1000000;
    criada.primeiraPreEtiqueta = int(ErpBuilders::criaPreEtiqueta(primeira));
    // The builder already made the first pre-label, so the series adds the other N - 1. With 12000
    // for station 0 that is 3000001 to 3011999; with 1 the series is empty and nothing is added.
    banco.execute(QStringLiteral("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,"
                                 " id_tabela_pcp, amostra, data_criacao) select %1 + n, %2, 1, %3, 'N', localtimestamp"
                                 " from generate_series(1, %4) n")
                      .arg(criada.primeiraPreEtiqueta)
                      .arg(id, QString::number(op.tabela, 'f', 0))
                      .arg(preEtiquetasPorEstacao - 1));
    return criada;
}

// One station: the host program on its line, and what its controller saw.
class Estacao {
public:
    // Starts the host at once but does not wait for it; controla finds out when it is ready. Each
    // station has its own temporary folder for log, output and TMPDIR, so the log text that
    // controla looks for can only come from its own host.
    Estacao(const QString &conexao, const LinhaDaEstacao &linha) : linha_(linha)
    {
        host_.setStandardOutputFile(pastaLog_.filePath(QStringLiteral("host.out")));
        host_.setStandardErrorFile(pastaLog_.filePath(QStringLiteral("host.err")));
        QProcessEnvironment ambiente;
        ambiente.insert(QStringLiteral("STATION_LOG_PASTA"), pastaLog_.path());
        ambiente.insert(QStringLiteral("TMPDIR"), pastaLog_.path());
        ambiente.insert(QStringLiteral("ClientName"), QStringLiteral("DEMO-STATION"));
        // The --quit-after value is the sending time plus 600 s, 660 for the default run, which
        // leaves room for the start before the sending and the closing after it.
        startHost(host_, {QStringLiteral("--connect"), conexao, QStringLiteral("--modal"), QStringLiteral("--line"),
                          QString::number(linha.linha, 'f', 0), QStringLiteral("--start"), QStringLiteral("--quit-after"),
                          QString::number(segundos + 600)},
                  ambiente);
    }
    // Ends the host also when main leaves early through an exception. After a normal run main has
    // called encerra already, and the second call finds nothing running.
    ~Estacao() { encerra(); }
    Estacao(const Estacao &) = delete;
    Estacao &operator=(const Estacao &) = delete;

    // Closes the station as the operator would (SIGTERM), and waits for the host to end.
    void encerra()
    {
        if (host_.state() != QProcess::NotRunning) {
            host_.terminate();
            // A host that has not ended after 60 s is killed, so the run cannot hang on one
            // station. The last wait also collects the ended process, which the CPU figures in
            // main depend on.
            if (!host_.waitForFinished(60000)) {
                host_.kill();
                host_.waitForFinished();
            }
        }
    }

    // The controller's thread: connects once the station listens and has taken the connection,
    // waits for the start, then sends a box as soon as the last one was answered until the end.
    void controla(const std::atomic<bool> &comecar, const std::atomic<bool> &parar)
    {
        // Created inside the thread because a Qt socket belongs to the thread that made it. The
        // blocking waitFor calls drive it, so this thread needs no event loop.
        QTcpSocket socket;
        const bool conectada = whileHostRuns(host_, [&] {
            // The host may not listen yet when the thread starts, so a failed attempt is aborted
            // and made anew the next time the condition is asked.
            if (socket.state() != QAbstractSocket::ConnectedState) {
                socket.abort();
                socket.connectToHost(QHostAddress::LocalHost, linha_.porta);
                socket.waitForConnected(1000);
            }
            // A connected socket is not enough: the operating system completes a connection on a
            // listening port before the program accepts it. The log line shows that the station
            // has really taken it.
            return stationLog(pastaLog_).contains(QStringLiteral("Torfresma: controlador conectado"));
        });
        if (!conectada) {
            // A station that failed also reports pronta, or main would wait for it without end.
            // The reason is stored first, with the last 600 characters of the log, and main prints
            // it as a FAIL line after the run.
            falha = QStringLiteral("the station did not take its controller: %1").arg(stationLog(pastaLog_).right(600));
            pronta = true;
            return;
        }
        // Sends the short messages immediately; otherwise the system could hold one back to join
        // it with later data, and the delay would count in the measured time.
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        pronta = true;
        // All controllers wait here for the same flag, so stations that were ready early do not
        // send before the measured window begins.
        while (!comecar)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const QByteArray sucesso = toWindows1252(QStringLiteral("200: Transação OK"));
        // The stop flag is looked at only between boxes. A box already sent is still waited for
        // and counted, so the run ends somewhat after the set time.
        for (int n = 0; !parar && n < preEtiquetasPorEstacao; ++n) {
            const int preEtiqueta = linha_.primeiraPreEtiqueta + n;
            const Relogio::time_point envio = Relogio::now();
            // The pre-label is padded to ten digits: 3000005 gives "000000123" + "0003000005" +
            // "R1012%20500g". The "%20" stays as text because one arg call replaces only the
            // lowest numbered marker, %1; a second arg call would fill it in.
            socket.write(QStringLiteral("000000123%1R1012%20500g").arg(preEtiqueta, 10, 10, QLatin1Char('0')).toLatin1());
            socket.flush();
            QByteArray resposta;
            // A reply can arrive in pieces, so it is gathered up to the 17 bytes of the success
            // text. The 30 s apply to each wait, not to the whole reply; another, shorter reply is
            // therefore held until a wait runs out.
            while (resposta.size() < sucesso.size() && socket.waitForReadyRead(30000))
                resposta += socket.readAll();
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - envio).count();
            // Only a reply equal byte for byte counts as good. Times of other replies are left
            // out, so median and percentiles describe good boxes alone.
            if (resposta == sucesso) {
                msBoas.push_back(ms);
                respondidas200.insert(preEtiqueta);
            } else {
                // Each other reply is counted, but only the first three of a station are printed.
                if (++outrasRespostas <= 3)
                    std::fprintf(stderr, "station %s: pre-label %d answered \"%s\"\n",
                                 qPrintable(QString::number(linha_.linha, 'f', 0)), preEtiqueta, resposta.constData());
                // After silence the station stops sending: a late reply could otherwise be taken
                // for the answer to the next box.
                if (resposta.isEmpty()) {
                    falha = QStringLiteral("no reply within 30 s");
                    break;
                }
            }
        }
        // With neither the stop flag nor a failure, the loop can only have ended because the
        // pre-labels were used up.
        if (!parar && falha.isEmpty())
            semPreEtiquetas = true;
    }

    const LinhaDaEstacao &linha() const { return linha_; }
    QString log() const { return stationLog(pastaLog_); }

    // Atomic because main polls it while the thread runs. The plain members below are written by
    // the controller's thread and read by main only after that thread was joined.
    std::atomic<bool> pronta = false;
    std::vector<double> msBoas;
    QSet<int> respondidas200;
    int outrasRespostas = 0;
    bool semPreEtiquetas = false;
    QString falha;

private:
    LinhaDaEstacao linha_;
    // Declared before host_, so it is destroyed after it: the folder is not removed while the
    // process object still exists.
    QTemporaryDir pastaLog_;
    QProcess host_;
};

// CPU seconds a process of this machine has used so far (0 when it is gone).
double segundosCpuDe(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = stat.readAll();
    // The fields after the command name, which is in parentheses: utime and stime are 14 and 15.
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    // The cut text starts at field 3, the state, so field 14 is index 11 and field 15 index 12,
    // and 13 entries are needed. The last parenthesis is searched because a command name may
    // itself hold parentheses and spaces. With 100 ticks a second, 250 ticks are 2.5 s.
    if (campos.size() < 13)
        return 0;
    return double(campos[11].toLongLong() + campos[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The database server processes of the stations' sessions.
std::vector<qint64> processosDoBanco(ErpTestDatabase &banco)
{
    // Leaves out the session that runs this query, which is the bench's own and not a station's.
    // The process numbers are looked up in /proc, so the server has to run on this machine.
    Query sessoes(banco.alias(), QStringLiteral("select pid from pg_stat_activity where datname = current_database()"
                                                " and pid <> pg_backend_pid()"));
    sessoes.open();
    std::vector<qint64> pids;
    for (; !sessoes.eof(); sessoes.next())
        pids.push_back(sessoes.value(0).toInt64());
    return pids;
}

// Sum over a fixed list of processes. One that has ended adds 0, so a difference of two sums is
// meaningful only while the processes of the list still run.
double segundosCpuDe(const std::vector<qint64> &pids)
{
    double total = 0;
    for (const qint64 pid : pids)
        total += segundosCpuDe(pid);
    return total;
}

// Busy and total time of all CPUs of the machine so far, in clock ticks.
std::pair<double, double> temposDaMaquina()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {0, 0};
    // The first line holds the sums over all CPUs. The name "cpu" is followed by two spaces;
    // simplified makes them one, or an empty field would shift the indexes. For "cpu 100 0 50 800
    // 50" the total is 1000, idle 850 and busy 150.
    const QList<QByteArray> campos = stat.readLine().simplified().split(' ');
    double total = 0, ocioso = 0;
    for (int i = 1; i < campos.size(); ++i) {
        total += campos[i].toDouble();
        if (i == 4 || i == 5)   // idle, iowait
            ocioso += campos[i].toDouble();
    }
    return {total - ocioso, total};
}

// Whether every box answered "200" was recorded once. Prints a line for each fault.
bool verificaGravacao(ErpTestDatabase &banco, const std::vector<std::unique_ptr<Estacao>> &lista)
{
    bool certo = true;
    QStringList linhas;
    for (const auto &estacao : lista) {
        const QString linha = QString::number(estacao->linha().linha, 'f', 0);
        linhas << linha;
        // The line was created for this run, so no date filter is needed. The join drops
        // production rows without a lot entry, such as refusals, and the count is the number of
        // entries per pre-label.
        Query lotes(banco.alias(), QStringLiteral("select pa.id_pre_etiqueta, count(*) from xerma_pcp.producao_automatica pa"
                                                  " join xerma_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada"
                                                  " where pa.id_linha_producao = %1 group by pa.id_pre_etiqueta").arg(linha));
        lotes.open();
        QHash<int, int> porPreEtiqueta;
        for (; !lotes.eof(); lotes.next())
            porPreEtiqueta.insert(lotes.value(0).toInt(), lotes.value(1).toInt());
        // Compares both ways. If 3000000 and 3000001 were answered "200", and the database has two
        // entries for 3000000 and one for 3000002, each of the three counters becomes 1. A
        // pre-label missing in the hash reads as 0.
        int semLote = 0, duplicadas = 0, semResposta = 0;
        for (const int preEtiqueta : estacao->respondidas200)
            if (porPreEtiqueta.value(preEtiqueta) == 0)
                ++semLote;
        for (auto i = porPreEtiqueta.cbegin(); i != porPreEtiqueta.cend(); ++i) {
            if (i.value() > 1)
                ++duplicadas;
            if (!estacao->respondidas200.contains(i.key()))
                ++semResposta;
        }
        if (semLote || duplicadas || semResposta) {
            certo = false;
            std::printf("FAIL: line %s: %d boxes answered \"200\" without a lot entry, %d pre-labels with more than one,"
                        " %d pre-labels with a lot entry that were not answered \"200\"\n",
                        qPrintable(linha), semLote, duplicadas, semResposta);
        }
    }
    // Checked over all lines of the run together, since two stations could be given the same
    // number at the same moment. It counts numbers, not entries: one number on three entries
    // counts as 1.
    const int numerosRepetidos =
        banco.value(QStringLiteral("select count(*) from (select le.numero_caixa from xerma_pcp.lote_entrada le"
                                   " where le.id_linha_producao in (%1) group by le.numero_caixa having count(*) > 1) r")
                        .arg(linhas.join(QLatin1Char(','))))
            .toInt();
    if (numerosRepetidos > 0) {
        certo = false;
        std::printf("FAIL: %d box numbers were given to more than one lot entry\n", numerosRepetidos);
    }
    return certo;
}

} // namespace

// Prepares the whole database before any host starts, lets all controllers connect, then opens the
// measured window for them together. Afterwards the order matters: join the controllers, read the
// CPU figures of the sessions, close the hosts, read the hosts' CPU time, and only then check the
// records.
int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    // Has to be set before QApplication is constructed, which picks the platform then. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ErpTestDatabase banco;
    ImpressoraDeRede impressora;
    // All hosts run under the ClientName DEMO-STATION, so this one row sends the labels of every
    // station to the same printer.
    banco.execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:%1'"
                                 " where estacao = 'DEMO-STATION'").arg(impressora.porta()));
    std::vector<LinhaDaEstacao> linhas;
    for (int i = 0; i < estacoes; ++i)
        linhas.push_back(criaLinhaDaEstacao(banco, i));
    // The history is loaded before the hosts start, so its work on the database is not part of the
    // measured time.
    preencheHistoricoLinha3(banco, caixasDoHistorico);

    // Held by pointer because an Estacao cannot be copied and the threads keep its address, which
    // must not change when the list grows.
    std::vector<std::unique_ptr<Estacao>> lista;
    for (const LinhaDaEstacao &linha : linhas)
        lista.push_back(std::make_unique<Estacao>(banco.connectionString(), linha));
    std::atomic<bool> comecar = false;
    std::atomic<bool> parar = false;
    std::vector<std::thread> controladores;
    for (auto &estacao : lista)
        controladores.emplace_back([&, e = estacao.get()] { e->controla(comecar, parar); });

    // The printer takes the labels on this thread's event loop.
    auto processaAte = [](const std::function<bool()> &condicao) {
        // Main waits in this way, not by blocking, while boxes are under way: without the event
        // loop the printer would take no labels.
        while (!condicao()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    processaAte([&] { return std::all_of(lista.begin(), lista.end(), [](const auto &e) { return e->pronta.load(); }); });
    // Listed once, when every controller has reported, and used for both readings. A session
    // opened later is not counted.
    const std::vector<qint64> processos = processosDoBanco(banco);
    const double cpuBancoAntes = segundosCpuDe(processos);
    const auto maquinaAntes = temposDaMaquina();
    const Relogio::time_point inicio = Relogio::now();
    comecar = true;
    const Relogio::time_point fim = inicio + std::chrono::seconds(segundos);
    processaAte([&] { return Relogio::now() >= fim; });
    parar = true;
    std::atomic<int> terminados = 0;
    // The joins run on a helper thread because they would block this one, and the last boxes may
    // still need the printer here. Once the flag is set, joining the helper returns almost at
    // once.
    std::thread junta([&] {
        for (std::thread &controlador : controladores)
            controlador.join();
        terminados = 1;
    });
    processaAte([&] { return terminados.load() == 1; });
    junta.join();
    // Measured after the last reply, not taken from the set time, so the boxes finished after the
    // stop flag are divided by the time they really took.
    const double decorridos = std::chrono::duration<double>(Relogio::now() - inicio).count();
    // Read before the hosts are closed: their database sessions end with them, and an ended
    // process would read as 0 and make the difference too small.
    const double cpuBanco = segundosCpuDe(processos) - cpuBancoAntes;
    const auto maquinaDepois = temposDaMaquina();
    for (auto &estacao : lista)
        estacao->encerra();   // nothing is in flight any more: what was recorded stays
    rusage filhos{};
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, hence after
    // encerra. It includes the hosts' start and closing, not just the measured window.
    getrusage(RUSAGE_CHILDREN, &filhos);
    const double cpuHosts = double(filhos.ru_utime.tv_sec + filhos.ru_stime.tv_sec)
        + double(filhos.ru_utime.tv_usec + filhos.ru_stime.tv_usec) / 1e6;
    // Share of busy ticks in all ticks between the two readings, from 0 to 1: 300 busy of 1000
    // gives 0.3, printed as 30 %. If no ticks were read, it is 0 instead of a division by zero.
    const double ocupacao = maquinaDepois.second > maquinaAntes.second
        ? (maquinaDepois.first - maquinaAntes.first) / (maquinaDepois.second - maquinaAntes.second)
        : 0;

    std::size_t boas = 0;
    bool certo = true;
    QJsonArray porEstacao;
    std::printf("%d stations, one database, each sending good boxes as fast as they are answered, %.1f s\n", estacoes,
                decorridos);
    std::printf("%-8s %8s %8s %8s %8s %6s\n", "line", "boxes", "median", "p99", "max", "other");
    for (const auto &estacao : lista) {
        const std::vector<double> &ms = estacao->msBoas;
        boas += ms.size();
        // max_element on an empty list returns its end, which must not be read, so a station
        // without good boxes shows 0.
        const double maximo = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
        const QString linha = QString::number(estacao->linha().linha, 'f', 0);
        std::printf("%-8s %8zu %8.2f %8.2f %8.2f %6d\n", qPrintable(linha), ms.size(), percentil(ms, 0.5), percentil(ms, 0.99),
                    maximo, estacao->outrasRespostas);
        porEstacao.append(QJsonObject{{"line", linha},
                                      {"boxes", double(ms.size())},
                                      {"median_ms", percentil(ms, 0.5)},
                                      {"p99_ms", percentil(ms, 0.99)},
                                      {"max_ms", maximo},
                                      {"other_replies", estacao->outrasRespostas}});
        if (!estacao->falha.isEmpty()) {
            certo = false;
            std::printf("FAIL: line %s: %s\n", qPrintable(linha), qPrintable(estacao->falha));
        }
        if (estacao->outrasRespostas > 0) {
            certo = false;
            std::printf("FAIL: line %s: %d good boxes were not answered \"200\"\n", qPrintable(linha), estacao->outrasRespostas);
        }
        // Only a note, not a failure. The station stood idle for the rest of the window, though,
        // so the total rate comes out lower than the stations could reach.
        if (estacao->semPreEtiquetas)
            std::printf("line %s ran out of pre-labels before the end (BENCH_PRE_ETIQUETAS)\n", qPrintable(linha));
    }
    // 2400 good boxes in 60.4 s give 39.7 boxes per second for all stations together.
    const double porSegundo = double(boas) / decorridos;
    std::printf("total: %zu good boxes, %.1f boxes per second\n", boas, porSegundo);
    std::printf("CPU: database sessions %.1f s (%.2f ms a box), host programs %.1f s from start to end (%.2f ms a box);"
                " the machine's %ld CPUs were %.0f %% busy (everything on it)\n",
                cpuBanco, boas ? 1000 * cpuBanco / double(boas) : 0.0, cpuHosts, boas ? 1000 * cpuHosts / double(boas) : 0.0,
                sysconf(_SC_NPROCESSORS_ONLN), 100 * ocupacao);
    // The check stands on the left so that it runs, and prints its findings, even when an earlier
    // fault has already made certo false.
    certo = verificaGravacao(banco, lista) && certo;
    std::printf(certo ? "every box answered \"200\" was recorded once\n" : "FAIL: see above\n");
    // Written after a failed run too. The field recorded_once carries the overall result, so it is
    // also false for a wrong reply or a station that failed; a file that cannot be written does
    // not change the exit code.
    if (const QString json = qEnvironmentVariable("BENCH_JSON"); !json.isEmpty()) {
        QFile saida(json);
        if (saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            saida.write(QJsonDocument(QJsonObject{{"stations", estacoes},
                                                  {"seconds", decorridos},
                                                  {"good_boxes", double(boas)},
                                                  {"boxes_per_second", porSegundo},
                                                  {"recorded_once", certo},
                                                  {"database_cpu_s", cpuBanco},
                                                  {"host_programs_cpu_s", cpuHosts},
                                                  {"machine_busy", ocupacao},
                                                  {"per_station", porEstacao}})
                            .toJson());
        else
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(json), qPrintable(saida.errorString()));
    }
    return certo ? 0 : 1;
}
