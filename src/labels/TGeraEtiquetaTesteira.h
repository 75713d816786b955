#pragma once

#include "labels/TEtiqueta.h"

#include <QThread>

#include <functional>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// The end of a label job as a caller sees it. It outlives the thread, which frees itself, so a
// caller can wait for the end and read the outcome afterwards.
class EstadoEtiqueta {
public:
    bool processoTerminado() const;
    // Blocks until the job has ended. Never call it on the user-interface thread: the job shows
    // its messages and refreshes there.
    void aguardaTermino() const;
    // Asks the job to stop before its next cycle.
    void solicitaTermino() { terminoSolicitado_ = true; }
    bool terminoSolicitado() const { return terminoSolicitado_; }
    // The thread's copy of the job as it was when the job ended.
    TEtiqueta etiquetaFinal() const;

    void marcaTerminado(const TEtiqueta &etiqueta);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable terminou_;
    bool terminado_ = false;
    std::atomic<bool> terminoSolicitado_ = false;
    TEtiqueta etiquetaFinal_;
};

// Ends a label job without a further message (the messages were shown already).
class AbortoSilencioso : public std::runtime_error {
public:
    AbortoSilencioso() : std::runtime_error("Operation aborted") {}
};

// The label generation thread: one job, one cycle per label (box number, validation, lot entry,
// slaughter lots, shelf, printing, window refreshes). It frees itself when it ends.
class TGeraEtiquetaTesteira : public QThread {
    Q_OBJECT
public:
    // Copies the job into a new thread and starts it; the caller keeps the returned end signal
    // and never frees the thread.
    static std::shared_ptr<EstadoEtiqueta> CriarEtq(const TEtiqueta &etq, bool etqInterna);

    // Routines of the thread (public so that each routine group can be tested on its own).
    QString GeraNumeroCaixa();
    void ValidaEtiqueta();
    void GeraLoteEntrada();
    void CancelaLoteEntrada(const QString &motivo);
    void GravaLoteAbate();
    bool AtualizaPrateleira();
    bool ImprimeEtiqueta(bool segundoLayout);
    void MarcaRegistroAbate();
    bool ImprimeArquivoPorta(const QString &arquivo, const QString &porta);
    int ImprimeArquivoSpool(const QString &arquivo, const QString &impressora);

    // Window routines, each run synchronously on the user-interface thread.
    void IniciaStatus();
    void IniciaBarraProgressao();
    void AvancaBarraProgressao();
    void AtualizaStatusImpressas();
    void AtualizaRastreabilidade();
    void AtualizaResumo();
    void AtualizaPallet();
    void AtualizaSaldoProducao();
    void MostraConfirmaPesagem();
    void EscondeConfirmaPesagem();
    void MostraMensagem();

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    bool dataUtilizacaoGravada_ = false;   // this printing's layout date of use went with its data
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    QString dataBaseNameThread;

    bool processoTerminado() const { return estado_->processoTerminado(); }

    // A thread object for a job that is not started: routines run on the caller's thread.
    TGeraEtiquetaTesteira(const TEtiqueta &etq, bool etqInterna);

protected:
    void run() override;

private:
    void Execute();
    void executaCiclo();
    void registraSegundaVia(int segundaVia);
    bool imprimeEtiquetasDoCiclo();
    // Shows a message with its font size and the error sound; the thread waits for the operator.
    void exibeMensagem(const QString &mensagem, int tamanhoFonte);
    // Runs a window routine on the user-interface thread and waits for it.
    void sincroniza(const std::function<void()> &rotina);
    bool imprimeLayoutFixo(const class Query &layout, double idLayout);
    void concluiLayoutFixo(double idLayout, bool impressa);
    void abreComDataUtilizacao(class Query &final, double idLayout);
    using Falha = std::function<void(const QString &, int)>;
    void validaPecasRastreadas(const Falha &falha);
    void validaOrdemEProduto(const Falha &falha);
    void validaItemDaOrdem(const Falha &falha);
    void concluiOrdemGenerica();
    void validaDataProducao(const Falha &falha, DateTime hoje);
    void validaOrdemIniciada(const Falha &falha);
    void validaParametroRendimento(const Falha &falha);
    void reprocessaLoteAnterior();
    void vinculaEtiquetasInternas();
    void reabreEtiquetasInternas();
    void gravaProducaoAutomatica();
    void esqueceCicloDesfeito();

    std::shared_ptr<EstadoEtiqueta> estado_ = std::make_shared<EstadoEtiqueta>();
    // What this cycle did to the reprocessed box, so that a withdrawal undoes just that.
    bool loteAnteriorMarcado_ = false;
    bool saidaLoteAnteriorLancada_ = false;
};

// The process-wide lock of the printer ports, held by a label job that does not use the spooler
// for its whole run.
class TFixCriticalSection {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }
    static TFixCriticalSection &travaPortas();

private:
    std::mutex mutex_;
};
