/*
 * Runs a station against a PLC simulator and reads back what it logged. SetUp prepares the
 * environment and the station's database row; a test then calls iniciaSimulador, iniciaEstacao and
 * ofereceETomada, in that order, because the station finds the simulator through an environment
 * variable. The helpers wait on simulator events and on the station's status, and linhasLog gives
 * the stored rows for comparison.
 */
#pragma once

#include "db/Query.h"
#include "support/ErpTestDatabase.h"
#include "support/EstacaoEmTeste.h"
#include "support/PlcSimulator.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

// A station on the Asuan line of the demo company (line 1) whose tag server is the PLC
// simulator, and the automation log rows it writes.

inline const QString linhaAsuan = QStringLiteral("LINHA 1 - ASUAN");
inline const QString aguardandoAsuan = QStringLiteral("ERP Disponível - Aguardando Retorno...");
inline const QString servidor = QStringLiteral("PLC-LINHA1");
// Ends with the text of servidor. SetUp stores that name in the station's row and iniciaSimulador
// puts the endpoint under this variable, so the two constants must change together.
inline const QByteArray variavelServidor = "STATION_TAG_SERVERS_PLC-LINHA1";
inline const QByteArray estacaoLinha01 = "STATION_ASUAN_ESTACAO_LINHA01";
inline const QByteArray estacaoLinha02 = "STATION_ASUAN_ESTACAO_LINHA02";
inline const QString caixa = QStringLiteral("0000001230000004567R1012%10250g");   // 31 characters

// Every column is kept as text, so that a null can be shown as "<null>" and told apart from an
// empty value.
struct LinhaLog {
    QString linha, stringPlc, mensagem;
};

// Ordered by id, so tests can compare rows by position.
inline QList<LinhaLog> linhasLog()
{
    Query q;
    q.setSql(QStringLiteral("select id_linha_producao, string_plc, mensagem_erro from xerma_pcp.producao_automatica"
                            " order by id_producao_automatica"));
    q.open();
    QList<LinhaLog> linhas;
    for (q.first(); !q.eof(); q.next()) {
        auto texto = [&q](const char *campo) {
            const Variant valor = q.field(QLatin1String(campo));
            return valor.isNull() ? QStringLiteral("<null>") : valor.toString();
        };
        linhas.append({texto("id_linha_producao"), texto("string_plc"), texto("mensagem_erro")});
    }
    return linhas;
}

inline QStringList mensagensLog()
{
    QStringList mensagens;
    for (const LinhaLog &linha : linhasLog())
        mensagens << linha.mensagem;
    return mensagens;
}

class TrocaTagsAsuanTest : public ErpDatabaseTest {
protected:
    // The environment is process-wide, so it is set before a test creates its station.
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
        // Saved before the next line overwrites it; TearDown puts it back.
        tmpdirAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", pasta.path().toLocal8Bit());
        qputenv("ClientName", "DEMO-STATION");
        qputenv(estacaoLinha01, "demo-station");
        // Clears a value inherited from the shell that runs the tests.
        qunsetenv(estacaoLinha02);
        // Rows left by an earlier test would otherwise show up in linhasLog.
        database().execute(QStringLiteral("delete from xerma_pcp.producao_automatica"));
        database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set plc_tag_server = '%1',"
                                          " plc_tag_identificador = 'ns=1;s=Linha01.Identificador',"
                                          " plc_tag_read_item1 = 'ns=1;s=Linha01.Leitura',"
                                          " plc_tag_write_item1 = 'ns=1;s=Linha01.ERPDisponivel'"
                                          " where estacao = 'DEMO-STATION' and codigo_empresa = 1")
                               .arg(servidor));
    }
    void TearDown() override
    {
        for (const QByteArray &nome : {QByteArray("STATION_LOG_PASTA"), QByteArray("ClientName"), variavelServidor,
                                       estacaoLinha01, estacaoLinha02})
            qunsetenv(nome.constData());
        // A TMPDIR that was unset and one that was empty look the same here; both end up unset.
        if (tmpdirAnterior.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirAnterior);
    }

    // Starts the simulator (with options) and points the server name at it.
    std::unique_ptr<PlcSimulator> iniciaSimulador(const QStringList &opcoes = {})
    {
        // The endpoint is asked of the running simulator, so the variable is set after the start.
        // The caller owns the simulator. A failed start is reported with EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        auto simulador = std::make_unique<PlcSimulator>(opcoes);
        EXPECT_TRUE(simulador->started()) << simulador->failure().toStdString();
        qputenv(variavelServidor, simulador->endpoint().toUtf8());
        return simulador;
    }

    // Starts the station on the Asuan line and waits until the controller sees it ready.
    void iniciaEstacao(EstacaoEmTeste &estacao, PlcSimulator &simulador)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for
        // fatal failures.
        estacao.selecionaLinha(linhaAsuan);
        estacao.clicaInicio();
        ASSERT_TRUE(estacao.executando()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(simulador.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }).isEmpty());
        ASSERT_TRUE(esperaCondicao([&] { return estacao.status() == aguardandoAsuan; })) << estacao.status().toStdString();
    }

    // Offers a box and waits until the station took it; returns the events from the offer on.
    QStringList ofereceETomada(PlcSimulator &simulador, const QString &comando)
    {
        // Marks where the new events begin. With 5 events so far, the search starts at index 5, so
        // the "taken" of an earlier box cannot match.
        const qsizetype antes = simulador.events().size();
        simulador.command(comando);
        const QString tomada = simulador.waitForEvent([](const QString &e) { return e.startsWith(QLatin1String("taken")); },
                                                      20000, antes);
        EXPECT_FALSE(tomada.isEmpty()) << comando.toStdString();
        // Back to waiting: the ERP-ready tag is 1 again.
        simulador.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }, 20000,
                               simulador.events().indexOf(tomada));
        return simulador.events().mid(antes);
    }

    // Holds the station log and the temporary files, and is removed with the fixture, after
    // TearDown.
    QTemporaryDir pasta;
    QByteArray tmpdirAnterior;
};
