#include "core/Encoding.h"
#include "db/DatabaseConnection.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "statistics/TF_Estatisticas.h"
#include "support/ControladorTorfresma.h"
#include "support/ErpTestDatabase.h"
#include "support/EstacaoEmTeste.h"
#include "support/PortaLivre.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString linhaTorfresma = QStringLiteral("LINHA 3 - TORFRESMA");

// Polls the database from a thread of the test until the condition holds; false after a
// generous time (only so that a broken test does not hang).
bool esperaNoBanco(const QString &alias, const QString &sql)
{
    const QDeadlineTimer prazo(20000);
    while (!prazo.hasExpired()) {
        Query q(alias, sql);
        q.open();
        if (q.field(QStringLiteral("n")).toInt() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Another session holds the shifts table, which the statistics read and a box never touches.
// While the statistics wait for it, the controller sends a box and waits for its reply; then
// the table is let go.
class SessaoQueSeguraTurnos {
public:
    explicit SessaoQueSeguraTurnos(const QString &textoConexao, quint16 porta, QString caixa)
        : thread_([this, textoConexao, porta, caixa] { executa(textoConexao, porta, caixa); })
    {
    }
    ~SessaoQueSeguraTurnos() { termina(); }

    bool segura() const { return segura_; }
    bool leituraEsperou() const { return leituraEsperou_; }
    QByteArray resposta() const
    {
        std::lock_guard lock(mutex_);
        return resposta_;
    }
    void termina()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    void executa(const QString &textoConexao, quint16 porta, const QString &caixa)
    {
        DatabaseConnection bloqueio(QStringLiteral("Bloqueio_Turnos"));
        bloqueio.open(textoConexao);
        DatabaseConnection observador(QStringLiteral("Observador_Bloqueio"));
        observador.open(textoConexao);
        {
            Transaction transacao(bloqueio.aliasName());
            Query(bloqueio.aliasName(), QStringLiteral("LOCK TABLE xerma_pcp.turno IN ACCESS EXCLUSIVE MODE")).exec();
            segura_ = true;
            leituraEsperou_ = esperaNoBanco(observador.aliasName(),
                                            QStringLiteral("select count(*) n from pg_stat_activity"
                                                           " where datname = current_database() and wait_event_type = 'Lock'"));
            if (leituraEsperou_) {
                QTcpSocket controlador;
                controlador.connectToHost(QHostAddress::LocalHost, porta);
                if (controlador.waitForConnected(20000)) {
                    controlador.write(caixa.toLatin1());
                    controlador.waitForBytesWritten(20000);
                    controlador.waitForReadyRead(20000);
                    std::lock_guard lock(mutex_);
                    resposta_ = controlador.readAll();
                }

            }
        }   // rolled back: the statistics go on
    }

    mutable std::mutex mutex_;
    std::atomic<bool> segura_ = false;
    std::atomic<bool> leituraEsperou_ = false;
    QByteArray resposta_;
    std::jthread thread_;
};

class LeituraSemEsperaCaixaTest : public ErpDatabaseTest {
protected:
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pastaLog_.path().toLocal8Bit());
        qputenv("ClientName", "DEMO-STATION");
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1,"
                                          " host_automatizacao = null where id_linha_producao = 3")
                               .arg(porta_.numero()));
    }
    void TearDown() override
    {
        qunsetenv("STATION_LOG_PASTA");
        qunsetenv("ClientName");
    }

    QTemporaryDir pastaLog_;
    const PortaLivre porta_;
};

TEST_F(LeituraSemEsperaCaixaTest, ABoxIsAnsweredWhileTheStatisticsWaitForALockOfAnotherSession)
{
    const QString boa = QStringLiteral("0000000010000003001R1012%10250g");
    // The box's own work holds the shared connection in a transaction, as a produced box does.
    EstacaoEmTeste estacao([](TThreadLeitura &thread, ValoresCaixa &caixa) {
        caixa.FNumeroCaixa = caixa.FRetorno.mid(9, 10);
        thread.estadoLinha().vLinhaProducao = 3;
        Transaction transacao;
        Query q(QStringLiteral("Data_Base"), QStringLiteral("select count(*) n from xerma_pcp.producao_automatica"));
        q.open();
        transacao.commit();
        thread.RespostaSucessoTorfresma();
    });
    estacao.selecionaLinha(linhaTorfresma);
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao)) << estacao.status().toStdString();

    FiltroEstatisticas filtro;
    filtro.idLinhaProducao = 3;
    filtro.dia = QDate(2024, 3, 1);
    auto *estatisticas = new TF_Estatisticas(filtro, {}, {}, &estacao.janela());
    bool lido = false;
    {
        SessaoQueSeguraTurnos sessao(database().connectionString(), porta_.numero(), boa);
        ASSERT_TRUE(esperaCondicao([&] { return sessao.segura(); }));
        lido = estatisticas->btnAtualizarClick();
        sessao.termina();
        EXPECT_TRUE(sessao.leituraEsperou());
        EXPECT_EQ(sessao.resposta(), toWindows1252(QStringLiteral("200: Transação OK")));
    }
    EXPECT_TRUE(lido);
    EXPECT_EQ(estacao.caixasProduzidas(), QStringList{boa});
}

} // namespace
