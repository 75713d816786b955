#pragma once

#include "core/FormatSettings.h"
#include "station/IdleStationWorker.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "support/ErpTestDatabase.h"
#include "support/FormatSettingsGuard.h"
#include "support/MensagensRegistradas.h"
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <optional>

// The ERP rows the window tests read: one company of the test user with an Asuan, an Aplipack
// and a serial line, an inactive line, a line of another user and a line without automation;
// two products, pre-labels and lot entries.
class StationWindowTest : public ErpDatabaseTest {
protected:
    // The plant's formats: decimal comma, thousands dot.
    static void SetUpTestSuite()
    {
        formatosDaFabrica_.emplace(FormatSettings{});
        ErpDatabaseTest::SetUpTestSuite();
        for (const char *sql : dadosDaLinha)
            database().execute(QString::fromUtf8(sql));
    }

    static void TearDownTestSuite()
    {
        ErpDatabaseTest::TearDownTestSuite();
        formatosDaFabrica_.reset();
    }

    // Server time of today at hh:mm, as SQL.
    static QString hoje(const char *horaMinuto)
    {
        return QStringLiteral("trunc(xerma.sysdate()) + interval '%1'").arg(QLatin1String(horaMinuto));
    }

    static void processaEventos()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The demo rows of the template, if any, stay; the test user sees only these lines.
    static constexpr const char *dadosDaLinha[] = {
        "update xerma.config_xerma set utiliza_rendimento = 1",
        "delete from xerma_pcp.usuario_linha_producao where usuario = current_user",
        "delete from xerma.empresa_usuario where usuario = current_user",
        "insert into xerma_fis.empresa (codigo_empresa, razao_social, sif) values (91, 'Frigorífico Teste', '99')",
        "insert into xerma.empresa_usuario (usuario, codigo_empresa) values (current_user, 91)",
        "insert into xerma_pcp.parametros (codigo_empresa, tara_carretilha) values (91, 1.5)",
        "insert into xerma_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) values (91, 1)",
        "insert into xerma_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,"
        " utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao, port_automatizacao,"
        " timeout_pesagem) values"
        " (91, 91, 'LINHA A - ASUAN', 1, 1, 'Asuan', null, null, 5000),"
        " (92, 91, 'LINHA B - APLIPACK', 1, 1, 'Aplipack', '127.0.0.1', 9101, 6000),"
        " (93, 91, 'LINHA C - SERIAL', 1, 1, null, null, null, 3000),"
        " (94, 91, 'LINHA D - INATIVA', 0, 1, null, null, null, 3000),"
        " (95, 91, 'LINHA E - OUTRO USUARIO', 1, 1, null, null, null, 3000),"
        " (96, 91, 'LINHA F - MANUAL', 1, 0, null, null, null, 3000)",
        "insert into xerma_pcp.usuario_linha_producao (id_linha_producao, usuario)"
        " select l, current_user from generate_series(91, 94) l union all select 96, current_user"
        " union all select 95, 'outro_operador'",
        "insert into xerma_pcp.processo (id_processo, descricao) values (91, 'EMBALAGEM'), (92, 'CORTE')",
        "insert into xerma_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo,"
        " sequencia, pesagem_entrada, pesagem_saida, agrupar) values"
        " (911, 91, 91, 2, 'A', 'M', 'G1'), (912, 91, 92, 1, 'M', 'M', 'G1'), (913, 91, 92, 3, 'A', 'A', 'G1'),"
        " (914, 93, 91, 1, 'A', 'M', 'G2')",
        "insert into xerma_ven.produto (sequencial_produto, codigo_produto, descricao, tara_producao) values"
        " (91, '000000991', 'PICANHA', 0.5), (92, '000000992', 'COSTELA', 0)",
        "insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, peso_liquido)"
        " values (9001, 91, 91, 10), (9002, 91, 92, 7.25), (9201, 92, 91, 8)",
        "insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade,"
        " tara_total) values (9501, '00009501', 91, 12.5, 3, 1), (9502, '00009502', 92, 1234.5, 4, 0.75)",
    };

private:
    static inline std::optional<FormatSettingsGuard> formatosDaFabrica_;
};

// A station window shown for one test, closed and destroyed at its end. Unless a test brings
// its own, the window runs the idle worker: these tests are about the window, not the line.
class JanelaDeTeste {
public:
    explicit JanelaDeTeste(TF_ProducaoAutomatizada::WorkerFactory factory = {})
        : janela_(new TF_ProducaoAutomatizada)
    {
        if (!factory)
            factory = [](TF_ProducaoAutomatizada &janela) -> std::unique_ptr<StationWorker> {
                return std::make_unique<IdleStationWorker>(janela.esteiraDaLinhaSelecionada());
            };
        janela_->setWorkerFactory(std::move(factory));
        janela_->resize(1280, 720);
        janela_->show();
    }
    ~JanelaDeTeste()
    {
        if (janela_)
            janela_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela_.data();
    }
    JanelaDeTeste(const JanelaDeTeste &) = delete;
    JanelaDeTeste &operator=(const JanelaDeTeste &) = delete;

    TF_ProducaoAutomatizada *operator->() const { return janela_.data(); }
    TF_ProducaoAutomatizada &operator*() const { return *janela_; }
    bool existe() const { return !janela_.isNull(); }

    template <typename T>
    T *controle(const char *nome) const
    {
        return janela_->findChild<T *>(QString::fromLatin1(nome));
    }

private:
    QPointer<TF_ProducaoAutomatizada> janela_;
};
