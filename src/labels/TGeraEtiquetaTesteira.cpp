/*
 * Runs a label job on its own thread and reports its end through a shared EstadoEtiqueta that
 * survives the thread object. CriarEtq copies the job and starts the thread; run takes the port
 * lock when the spooler is not used, and Execute performs one cycle per label. The cycle's
 * routines communicate through members such as etiqueta and validouEtq, so their order matters.
 * Window work goes through sincroniza, which blocks the label thread until the user-interface
 * thread has done it.
 */
#include "labels/TGeraEtiquetaTesteira.h"

#include "db/Query.h"
#include "labels/ValorBind.h"
#include "ui/TF_MensagemPadrao.h"

#include <QCoreApplication>

#include <exception>

bool EstadoEtiqueta::processoTerminado() const
{
    std::lock_guard trava(mutex_);
    return terminado_;
}

void EstadoEtiqueta::aguardaTermino() const
{
    std::unique_lock trava(mutex_);
    // The predicate covers a job that ended before the wait began, as well as spurious wake-ups.
    terminou_.wait(trava, [this] { return terminado_; });
}

TEtiqueta EstadoEtiqueta::etiquetaFinal() const
{
    std::lock_guard trava(mutex_);
    return etiquetaFinal_;
}

void EstadoEtiqueta::marcaTerminado(const TEtiqueta &etiqueta)
{
    {
        std::lock_guard trava(mutex_);
        // The outcome and the flag change under one lock, so a caller that sees the job ended also
        // reads its final copy.
        etiquetaFinal_ = etiqueta;
        terminado_ = true;
    }
    terminou_.notify_all();
}

TFixCriticalSection &TFixCriticalSection::travaPortas()
{
    static TFixCriticalSection trava;
    return trava;
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta &etq, bool etqInterna) : etiqueta(etq)
{
    if (etqInterna) {
        etiqueta.etiquetaInterna = true;
        // The requested count has to be saved before it is overwritten. A request for 12 internal
        // labels leaves 12 here and runs a single cycle.
        quantidadeEtiquetasInternas = etiqueta.qtdEtiquetas;
        etiqueta.qtdEtiquetas = 1;
    } else {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta.etiquetaInterna = false;
    }
    dataBaseNameThread = etiqueta.dataBaseName.trimmed().isEmpty() ? QStringLiteral("data_base")
                                                                    : etiqueta.dataBaseName.trimmed();
}

std::shared_ptr<EstadoEtiqueta> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta &etq, bool etqInterna)
{
    auto *thread = new TGeraEtiquetaTesteira(etq, etqInterna);
    // Taken before start, because a started thread may finish and be deleted before this function
    // returns.
    std::shared_ptr<EstadoEtiqueta> estado = thread->estado_;
    // The user-interface thread deletes the object once the run has ended.
    if (QCoreApplication *aplicacao = QCoreApplication::instance())
        thread->moveToThread(aplicacao->thread());
    // Connected before start, so that even a very short run cannot finish unnoticed.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return estado;
}

void TGeraEtiquetaTesteira::run()
{
    // Deferred, so a spooler job never takes the lock and does not wait for jobs that use the
    // ports directly.
    std::unique_lock travaPortas(TFixCriticalSection::travaPortas(), std::defer_lock);
    if (!etiqueta.usaSpoolImpressora)
        travaPortas.lock();
    // An exception leaving run would end the process, and the waiting callers would never be told
    // that the job is over.
    try {
        Execute();
    } catch (...) {
        // The job ends here; its messages were shown by the routine that failed.
    }
    // Released before the end is signalled, so a caller that wakes up does not find the ports
    // still held by this job.
    if (travaPortas.owns_lock())
        travaPortas.unlock();
    estado_->marcaTerminado(etiqueta);
}

void TGeraEtiquetaTesteira::Execute()
{
    etiqueta.iteracaoEtiquetas = 0;
    IniciaStatus();
    // A job without a positive count still produces one label.
    if (etiqueta.qtdEtiquetas <= 0)
        etiqueta.qtdEtiquetas = 1;
    IniciaBarraProgressao();
    for (int ciclo = 1; ciclo <= etiqueta.qtdEtiquetas; ++ciclo) {
        if (estado_->terminoSolicitado() || isInterruptionRequested())
            return;
        executaCiclo();
    }
}

void TGeraEtiquetaTesteira::executaCiclo()
{
    ++etiqueta.iteracaoEtiquetas;
    // A supplied number serves the first cycle only. With "123" and three labels, the first uses
    // "123" and the other two get generated numbers; "ISENTO", in any case, is kept throughout.
    if (etiqueta.numeroCaixa.toUpper() != QLatin1String("ISENTO")
        && (etiqueta.numeroCaixa.isEmpty() || etiqueta.iteracaoEtiquetas > 1))
        etiqueta.numeroCaixa = GeraNumeroCaixa();

    // Reset in each cycle, so one rejected label does not block the next; with validation off it
    // simply stays true here.
    validouEtq = true;
    if (etiqueta.validaTesteira)
        ValidaEtiqueta();
    if (validouEtq && etiqueta.geraLoteEntrada) {
        etiqueta.producao = 1;
        GeraLoteEntrada();
    }
    if (etiqueta.atualizaLoteAbate == 1)
        GravaLoteAbate();
    if (validouEtq && etiqueta.atualizaPrateleira)
        AtualizaPrateleira();

    bool impressa = false;
    if (validouEtq && etiqueta.imprimeTesteira)
        impressa = imprimeEtiquetasDoCiclo();

    AvancaBarraProgressao();
    AtualizaStatusImpressas();
    AtualizaRastreabilidade();
    AtualizaResumo();
    AtualizaPallet();
    AtualizaSaldoProducao();

    // A job that does not ask for printing is complete once validated.
    const bool concluida = validouEtq && (impressa || !etiqueta.imprimeTesteira);
    if (concluida && etiqueta.pnlConfirmaPesagem) {
        MostraConfirmaPesagem();
        // The pause is on the label thread, so it delays the next cycle, not the window.
        QThread::msleep(800);
        EscondeConfirmaPesagem();
    }
    // Overwritten in each cycle: after several labels it holds the result of the last one.
    etiqueta.retornoValidacaoTesteira = concluida;
}

bool TGeraEtiquetaTesteira::imprimeEtiquetasDoCiclo()
{
    if (etiqueta.seta2ViaImpressa) {
        // The box is marked as a second copy before printing, and the mark is set back to 0 below
        // if printing returns false.
        registraSegundaVia(1);
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral("INSERT INTO /*PRG #8214*/ XERMA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) "));
        q.add(QStringLiteral("VALUES (:ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, :ESTACAO)"));
        q.bind(QStringLiteral("ID_LOTE_ENTRADA"), numeroOuNulo(etiqueta.idLoteEntrada));
        q.bind(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"), numeroOuNulo(etiqueta.idMotivoSegundaVia));
        q.bindText(QStringLiteral("ESTACAO"), etiqueta.nomeTerminal);
        q.exec();
    }
    // The second layout is attempted only when the first succeeded, and both must succeed for the
    // label to count as printed.
    const bool impressa = ImprimeEtiqueta(false) && ImprimeEtiqueta(true);
    if (!impressa && etiqueta.seta2ViaImpressa)
        registraSegundaVia(0);
    return impressa;
}

void TGeraEtiquetaTesteira::registraSegundaVia(int segundaVia)
{
    Query q(dataBaseNameThread);
    q.setSql(QStringLiteral(" update /*PRG #8214*/ xerma_pcp.lote_entrada "));
    q.add(QStringLiteral("    set segunda_via = %1 ").arg(segundaVia));
    q.add(QStringLiteral("  where numero_caixa = :numero_caixa "));
    q.bindText(QStringLiteral("numero_caixa"), etiqueta.numeroCaixa);
    q.exec();
}

void TGeraEtiquetaTesteira::exibeMensagem(const QString &mensagem, int tamanhoFonte)
{
    // The message travels in members because MostraMensagem takes no arguments; they must be set
    // before the call.
    mensagemSincronizada = mensagem;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = true;
    MostraMensagem();
}

void TGeraEtiquetaTesteira::MostraMensagem()
{
    ExibeMensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void TGeraEtiquetaTesteira::sincroniza(const std::function<void()> &rotina)
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    // A blocking queued call to the current thread would wait for itself forever, so the routine
    // runs directly here.
    if (!aplicacao || QThread::currentThread() == aplicacao->thread()) {
        rotina();
        return;
    }
    // What fails there is this thread's failure: it comes back here rather than ending the
    // user-interface thread's event loop.
    std::exception_ptr falha;
    // Capturing locals by reference works only because this call blocks until the lambda has
    // ended.
    QMetaObject::invokeMethod(
        aplicacao,
        [&rotina, &falha] {
            try {
                rotina();
            } catch (...) {
                falha = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (falha)
        std::rethrow_exception(falha);
}
