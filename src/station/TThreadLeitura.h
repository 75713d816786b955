#pragma once

#include "lines/ConfiguracaoTagsAsuan.h"
#include "lines/LeituraEsteira.h"
#include "lines/PerifericosThreadLeitura.h"
#include "production/StationLog.h"
#include "station/StationWorker.h"
#include "production/ValoresCaixa.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class EscritaTagsAsuan;
class LeituraTagsAsuan;
class QThread;
class TF_ProducaoAutomatizada;
class TrocaTagsAsuan;
struct ConsultasThreadLeitura;

// The station's reading worker. Built on the user-interface thread for the line selected in the
// window (it loads the line, creates its statements and opens the peripherals or the line
// connection); once started it runs the box cycle on its own thread: wait for the next box,
// process it, write the error row and answer the line controller, and start again, until it is
// told to stop or an error ends the run. Everything it asks of the window goes queued.
class TThreadLeitura : public StationWorker, private ContextoLeituraEsteira {
    Q_OBJECT
public:
    using EtapaProducao = std::function<void(TThreadLeitura &, ValoresCaixa &)>;

    // Construction on the user-interface thread; raises CriacaoThreadAbortada when the set-up
    // showed its own message and the station cannot run.
    explicit TThreadLeitura(TF_ProducaoAutomatizada &janela);
    // Waits for the run to end (a running worker is told to stop first).
    ~TThreadLeitura() override;

    // StationWorker
    void start(const StartValues &values) override;
    bool isStarted() const override { return iniciado_; }
    bool isRunning() const override { return iniciado_ && !execucaoTerminada_; }
    QString esteira() const override { return vEsteira_; }
    void sinalizaErpParado() override;
    void DesconectarThread() override;
    void requestStop() override;
    bool stopRequested() const override { return parada_.solicitado(); }
    bool caixaEmCurso() const override { return caixaEmCurso_; }

    // What the steps of a box use (worker thread).
    const QString &vEsteira() const { return vEsteira_; }
    EstadoLinhaCaixa &estadoLinha() { return linha_; }
    ConsultasThreadLeitura &consultas() { return *consultas_; }
    const StartValues &valoresInicio() const { return valoresInicio_; }
    TF_ProducaoAutomatizada &janela() { return janela_; }
    PerifericosThreadLeitura &perifericos() { return *perifericos_; }
    const StationLog::Origem &origem() const override { return origem_; }

    // Replies to the Torfresma controller ("200: Transação OK", "400: " + the error), as
    // Windows-1252 bytes without a line terminator, on the connection the box's text came on.
    // When that connection is gone the reply is dropped with a station log line.
    void RespostaSucessoTorfresma();
    void RespostaErroTorfresma(const QString &vERRO);

    // Replaces the production steps of a good box (ProcessaCaixa); before start only.
    void setEtapaProducao(EtapaProducao etapa) { etapaProducao_ = std::move(etapa); }

private:
    // Execute and the parts of its cycle (worker thread).
    void Execute();
    void LimpaVariaveis();
    void ciclo();
    void trataErroExecucao(const QString &erro);
    void respondeErroAoControlador(const QString &erro);
    void fimExecucao();
    void enviaTorfresma(const QByteArray &bytes);

    // Queued to the user-interface thread.
    void Aguardando();
    void Sincronizar();
    void ExecutaBotaoAtualizar();
    void Impressao();
    void gravaArquivoMonitor();

    void CriaConsultas();
    void LiberaConsultas();
    // The Asuan line's tag client, tag names and tag server connection.
    void ConectaServidorTagsAsuan(const LinhaSelecionada &linha);
    // Queues a tag write, after the ones queued before (Asuan line).
    void escreveTag(const QString &tag, int indice, const QString &valor);

    // ContextoLeituraEsteira
    HandOverFields &campos() override;
    const PedidoParada &parada() const override { return parada_; }
    QString controleValor() const override;
    void setControleValor(const QString &texto) override;
    void setPesagemAtiva(bool ativa) override { perifericos_->setPesagemAtiva(ativa); }
    void sincronizar() override { Sincronizar(); }
    bool balancaDeRede() const override { return perifericos_->balancaDeRede(); }
    QString leituraGenerica(const QString &stringBalanca) override { return perifericos_->LeituraGenerica(stringBalanca); }
    QString stringBalancaRede(const QString &bloco) override { return perifericos_->StringBalancaRede(bloco); }
    void limpaBuffersEntrada() override { perifericos_->limpaBuffersEntrada(); }
    QString leituraTagsAsuan(ValoresCaixa &caixa) override;

    TF_ProducaoAutomatizada &janela_;
    StationLog::Origem origem_;
    QString vEsteira_;
    QString FStringAnterior;
    ValoresCaixa caixa_;
    EstadoLinhaCaixa linha_;
    StartValues valoresInicio_;
    std::unique_ptr<ConsultasThreadLeitura> consultas_;
    PerifericosThreadLeitura *perifericos_ = nullptr;   // child of this object
    LeituraEsteira leitura_;
    EtapaProducao etapaProducao_;
    // Asuan line: the tag connection (closed when the worker is destroyed) and its poll.
    std::unique_ptr<TrocaTagsAsuan> tags_;
    std::unique_ptr<LeituraTagsAsuan> leituraTags_;
    std::unique_ptr<EscritaTagsAsuan> escritaTags_;   // ends before tags_ closes
    TagsAsuan nomesTags_;
    HeartBeatAsuan heartBeat_;
    std::atomic<bool> heartBeatPendente_ = false;   // a heartbeat is queued and not written yet
    std::atomic<bool> erpParado_ = false;   // "0" went to the ERP-ready tag: no "1" may follow it

    QThread *thread_ = nullptr;   // child of this object
    bool iniciado_ = false;
    PedidoParada parada_;   // this worker's own stop request
    std::atomic<bool> execucaoTerminada_ = false;   // terminou() emitted
    std::atomic<bool> caixaEmCurso_ = false;   // from taking a reading to the end of its box
    bool erroExecucao_ = false;
    bool respostaEnviada_ = false;   // the controller got its reply for the current box
};
