/*
 * Runs a station's box cycle on a worker thread, from the set-up on the user-interface thread to
 * the signal that the run has ended. Each cycle clears the box values, waits for a reading,
 * processes the box and takes the error path when vERRO is filled; an exception that escapes a
 * cycle ends the run. Tag writes made here go through the queue in escritaTags_, so they reach the
 * controller in the order of the calls. The worker closes no port itself: it queues that to the
 * thread that owns them, and the destructor keeps serving that thread's events until the run is
 * over.
 */
#include "station/TThreadLeitura.h"

#include "core/DateTimeFormat.h"
#include "core/Encoding.h"
#include "core/StationError.h"
#include "db/DatabaseConnection.h"
#include "db/DatabaseError.h"
#include "db/Workstation.h"
#include "production/ConsultasThreadLeitura.h"
#include "station/ErroCaixa.h"
#include "lines/EscritaTagsAsuan.h"
#include "lines/LeituraTagsAsuan.h"
#include "production/ProducaoAutomaticaLog.h"
#include "station/ProducaoCaixa.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "lines/TrocaTagsAsuan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// Compared exactly, case included, with FORNECEDOR_ESTEIRA_AUTOMAT. An empty or different name
// takes the general branches and is set up through the peripherals.
const QString esteiraAsuan = QStringLiteral("Asuan");
const QString esteiraAplipack = QStringLiteral("Aplipack");
const QString esteiraTorfresma = QStringLiteral("Torfresma");

// The last text serves Torfresma as well as a line without a supplier name.
QString textoAguardando(const QString &esteira)
{
    if (esteira == esteiraAplipack)
        return QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack...");
    if (esteira == esteiraAsuan)
        return QStringLiteral("ERP Disponível - Aguardando Retorno...");
    return QStringLiteral("ERP Disponível - Aguardando...");
}

QString textoSincronizar(const QString &esteira)
{
    if (esteira == esteiraAplipack)
        return QStringLiteral("Executando Processo...");
    if (esteira == esteiraAsuan)
        return QStringLiteral("Processando Retorno...");
    return QStringLiteral("Lendo Peso...");
}

// The selected row of the window's line list, with what the set-up needs from the window.
LinhaSelecionada linhaSelecionada(TF_ProducaoAutomatizada &janela)
{
    LinhaSelecionada linha;
    Query &empresa = janela.Q_Empresa();
    linha.idLinhaProducao = empresa.field(QStringLiteral("id_linha_producao")).toInt();
    linha.codigoEmpresa = empresa.field(QStringLiteral("codigo_empresa")).toInt();
    linha.descricao = empresa.field(QStringLiteral("descricao")).toString();
    linha.fornecedorEsteira = empresa.field(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).toString();
    linha.imprimeEtiquetaErro = empresa.field(QStringLiteral("imprime_etiqueta_erro")).toInt();
    Query &aplipack = janela.Q_ValidaTodasLinhasAplipack();
    if (aplipack.isActive() && !aplipack.isEmpty()) {
        // The query belongs to the window, so its current row is remembered before first() moves
        // it and restored once the host and port are copied.
        const qsizetype atual = aplipack.currentRow();
        aplipack.first();
        linha.aplipackParaTodas = true;
        linha.hostTodasAplipack = aplipack.field(QStringLiteral("host_automatizacao")).toString();
        linha.portTodasAplipack = aplipack.field(QStringLiteral("port_automatizacao")).toInt();
        aplipack.moveTo(atual);
    }
    Query &parametros = janela.Q_Parametros();
    // With the query closed or at its end, habilitadoUE keeps the default value of
    // LinhaSelecionada.
    if (parametros.isActive() && !parametros.eof())
        linha.habilitadoUE = parametros.field(QStringLiteral("Habilitado_UE")).toInt();
    // The name held by the window wins; NomeEstacao() is used only when that one is empty.
    linha.nomeEstacao = janela.nomeEstacao().isEmpty() ? NomeEstacao() : janela.nomeEstacao();
    return linha;
}

// The two project exception types carry their text as a QString and are tried first; what() of
// anything else is read as UTF-8.
QString textoDoErro(const std::exception &erro)
{
    if (const auto *banco = dynamic_cast<const DatabaseError *>(&erro))
        return banco->message();
    if (const auto *estacao = dynamic_cast<const StationError *>(&erro))
        return estacao->message();
    return QString::fromUtf8(erro.what());
}

bool bancoResponde()
{
    try {
        return DatabaseConnection::byAlias(QStringLiteral("Data_Base")).answers();
    } catch (const DatabaseError &) {
        // A DatabaseError during the test is itself the answer "no"; other exceptions pass to the
        // caller.
        return false;
    }
}

} // namespace

TThreadLeitura::TThreadLeitura(TF_ProducaoAutomatizada &janela)
    : janela_(janela)
    , leitura_(*this)
    , etapaProducao_(&ProcessaCaixa)
{
    // The selection is copied out of the window's queries once, here, so a later change of row
    // does not alter the values taken for this worker.
    const LinhaSelecionada linha = linhaSelecionada(janela);
    origem_ = {StationLog::linhaDaOrigem(linha.idLinhaProducao, linha.descricao), linha.nomeEstacao};
    vEsteira_ = linha.fornecedorEsteira;
    linha_.vImprimiEtiquetaErro = linha.imprimeEtiquetaErro;
    try {
        CriaConsultas();
        // Created on Asuan lines too, although they skip VerificarPerifericos(): fimExecucao() and
        // setPesagemAtiva() use the pointer without testing it.
        perifericos_ = new PerifericosThreadLeitura(janela.handOver(), parada_, origem_, this);
        if (vEsteira_ != esteiraAsuan)
            perifericos_->VerificarPerifericos(linha, vEsteira_);
        else
            ConectaServidorTagsAsuan(linha);
    } catch (const std::exception &erro) {
        // The operator saw the message; a station that starts by itself has only this log.
        StationLog::aviso(origem_, QStringLiteral("a execução não foi iniciada: %1").arg(textoDoErro(erro)));
        // After a rethrow ~TThreadLeitura does not run. Whatever was already built is freed by the
        // members' own destructors and, for perifericos_, by its QObject parent.
        throw;
    }

    // Only the function runs on the new thread, with no event loop there. This object stays on the
    // thread that built it, so calls queued to it are executed on that thread.
    thread_ = QThread::create([this] { Execute(); });
    thread_->setParent(this);
    thread_->setObjectName(QStringLiteral("TThreadLeitura"));
}

TThreadLeitura::~TThreadLeitura()
{
    if (iniciado_ && !execucaoTerminada_) {
        // The run's own calls into this thread keep being served while it ends.
        requestStop();
        // A plain wait() here could deadlock: enviaTorfresma() blocks the worker until this thread
        // has executed its queued call. User input is left out so that no click re-enters the
        // window while the worker is being destroyed.
        while (!execucaoTerminada_)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents, 20);
    }
    // execucaoTerminada_ is set before terminou() is emitted, so the thread may still be inside
    // fimExecucao(); wait() covers that rest. It returns at once for a thread never started.
    if (thread_)
        thread_->wait();
    // A station that goes away is not ready for boxes: the controller sees it before the tag
    // connection closes.
    if (tags_ && tags_->conectado()) {
        sinalizaErpParado();
        tags_->Desconecta();
    }
    // Queued writes use this, tags_, nomesTags_ and heartBeat_. Members are destroyed in reverse
    // order of declaration, so without this reset nomesTags_ and heartBeat_ would be gone before
    // the queue.
    escritaTags_.reset();
}

void TThreadLeitura::start(const StartValues &values)
{
    // A worker runs once: iniciado_ never returns to false, so a second call does nothing, even
    // after the run has ended.
    if (iniciado_)
        return;
    // Start values and the cleared box must be in place before the thread starts, because the
    // worker reads them without a lock.
    valoresInicio_ = values;
    caixa_.LimpaVariaveis();
    iniciado_ = true;
    StationLog::info(origem_, QStringLiteral("início da execução (esteira: %1)")
                                  .arg(vEsteira_.isEmpty() ? QStringLiteral("leitor serial e balança") : vEsteira_));
    thread_->start(QThread::NormalPriority);
}

void TThreadLeitura::sinalizaErpParado()
{
    if (!tags_)
        return;
    // Set before the "0" is queued. A "1" still waiting in the queue finds the flag and is
    // skipped; one already written is followed by this "0". The flag is never reset, so this
    // worker cannot announce itself ready again.
    erpParado_ = true;
    escreveTag(nomesTags_.TagWrite, TrocaTagsAsuan::indiceTagWrite, QStringLiteral("0"));
    escritaTags_->aguardaFila();
}

void TThreadLeitura::DesconectarThread()
{
    // On an Asuan line only the tag connection is closed here, after the wait on the write queue;
    // perifericos_ is left to fimExecucao().
    if (vEsteira_ == esteiraAsuan) {
        if (tags_) {
            escritaTags_->aguardaFila();
            tags_->Desconecta();
        }
        return;
    }
    perifericos_->fechaConexoes();
}

void TThreadLeitura::requestStop()
{
    janela_.handOver().requestStop(parada_);
}

// ---------------------------------------------------------------------------------------------
// The run (worker thread)

void TThreadLeitura::Execute()
{
    // No exception may leave the thread function, as that would terminate the program. Both
    // handlers lead to fimExecucao(), so terminou() is emitted after a failed run as well as after
    // a normal one.
    try {
        Aguardando();
        Impressao();
        FStringAnterior.clear();
        // The stop is tested here between cycles, so a box whose production has begun still gets
        // its result or error path first.
        while (!parada_.solicitado())
            ciclo();
    } catch (const std::exception &erro) {
        trataErroExecucao(textoDoErro(erro));
    } catch (...) {
        trataErroExecucao(QStringLiteral("erro desconhecido"));
    }
    fimExecucao();
}

// The box values and the reply flag start afresh for each box. The Torfresma hand-over field is
// not cleared here, so text that arrived between two cycles is not lost at this point.
void TThreadLeitura::LimpaVariaveis()
{
    janela_.handOver().clear(HandOverFields::RetornoComPortLeitor);
    janela_.handOver().clear(HandOverFields::RetornoComPortBalanca);
    caixa_.LimpaVariaveis();
    respostaEnviada_ = false;
}

// vERRO is tested again after each step. A reading without error goes to etapaProducao_; if that
// step fills vERRO, the inner success branch is skipped and the error path at the end runs. A
// reading that fails with no text goes straight to the error path. No text and no error does
// neither, and Execute() tests the stop again.
void TThreadLeitura::ciclo()
{
    LimpaVariaveis();
    caixa_.FRetorno = leitura_.ler(vEsteira_, caixa_, linha_);
    if (!caixa_.FRetorno.isEmpty()) {
        caixaEmCurso_ = true;
        Sincronizar();
        // Kept before production runs, so a box that ends in error also counts as the previous
        // reading given to the next leituraTags_->le().
        if (vEsteira_ == esteiraAsuan)
            FStringAnterior = caixa_.FRetorno;
        if (caixa_.vERRO.isEmpty()) {
            etapaProducao_(*this, caixa_);
            if (caixa_.vERRO.isEmpty()) {
                caixaEmCurso_ = false;
                Aguardando();
                ExecutaBotaoAtualizar();
            }
        }
    }
    if (!caixa_.vERRO.isEmpty()) {
        CaminhoErroCaixa(*this, caixa_);
        caixaEmCurso_ = false;
        Aguardando();
        ExecutaBotaoAtualizar();
    }
}

// Runs on the worker thread after the loop was left by an exception. Each step is independent of
// the one before: log, automation row, reply to the controller, grid refresh.
void TThreadLeitura::trataErroExecucao(const QString &erro)
{
    caixaEmCurso_ = false;
    erroExecucao_ = true;
    StationLog::aviso(origem_, QStringLiteral("execução encerrada por erro: %1 (leitura: \"%2\", mensagem: \"%3\")")
                                   .arg(erro, caixa_.FRetorno, caixa_.vERRO));
    // Nothing can be written now; the window gets the connection back and refreshes its grid then.
    const bool semBanco = !bancoResponde();
    if (semBanco)
        StationLog::aviso(origem_, QStringLiteral("conexão com o banco de dados perdida: %1").arg(erro));
    try {
        // Tried even when the database did not answer; a failure becomes a log line, so the
        // controller still gets its reply below.
        GravaProducaoAutomatica(LinhaThreadInterrompida(caixa_, linha_.vLinhaProducao));
    } catch (const std::exception &falha) {
        StationLog::aviso(origem_, QStringLiteral("a linha do log de automação não foi gravada: %1").arg(textoDoErro(falha)));
    }
    respondeErroAoControlador(erro);
    if (!semBanco)
        ExecutaBotaoAtualizar();
}

// A box in flight that no reply answered yet: the controller hears that it failed, and why.
void TThreadLeitura::respondeErroAoControlador(const QString &erro)
{
    if (vEsteira_ != esteiraTorfresma || caixa_.FRetorno.isEmpty() || respostaEnviada_)
        return;
    // The box's own error goes before the exception text: with vERRO empty and erro "X", the
    // controller receives "400: X".
    RespostaErroTorfresma(caixa_.vERRO.isEmpty() ? erro : caixa_.vERRO);   // a reply that cannot go is logged
}

void TThreadLeitura::fimExecucao()
{
    perifericos_->setPesagemAtiva(false);
    // Ports and sockets belong to the user-interface thread: closed there, before the end-of-run
    // handler runs (queued calls keep their order).
    QMetaObject::invokeMethod(perifericos_, [p = perifericos_] { p->fechaConexoes(); }, Qt::QueuedConnection);
    // From here on consultas() must not be called, since it dereferences the pointer this resets.
    LiberaConsultas();
    // Also requested when the run ended by an error, so stopRequested() is true after every run.
    janela_.handOver().requestStop(parada_);
    QMetaObject::invokeMethod(this, [this] { gravaArquivoMonitor(); }, Qt::QueuedConnection);
    StationLog::info(origem_, erroExecucao_ ? QStringLiteral("fim da execução (erro)") : QStringLiteral("fim da execução"));
    // Set before the signal, so a handler of terminou() that asks isRunning() already gets false.
    execucaoTerminada_ = true;
    emit terminou(erroExecucao_);
}

void TThreadLeitura::RespostaSucessoTorfresma()
{
    // In Windows-1252 each accented letter is one byte: this text is 17 characters and 17 bytes,
    // where UTF-8 would need 19.
    enviaTorfresma(toWindows1252(QStringLiteral("200: Transação OK")));
}

void TThreadLeitura::RespostaErroTorfresma(const QString &vERRO)
{
    enviaTorfresma(toWindows1252(QStringLiteral("400: ") + vERRO));
}

void TThreadLeitura::enviaTorfresma(const QByteArray &bytes)
{
    // The reply belongs to the connection the box came on; when that one is gone, the box stays
    // as recorded and the run goes on.
    const quint64 versao = leitura_.versaoTorfresma();
    bool enviado = false;
    // A blocking queued call to one's own thread would deadlock, hence the direct call there. From
    // the worker, the lambda may capture locals by reference because this function waits until it
    // has run.
    if (QThread::currentThread() == perifericos_->thread())
        enviado = perifericos_->enviaTorfresma(bytes, versao);
    else
        QMetaObject::invokeMethod(perifericos_, [&] { enviado = perifericos_->enviaTorfresma(bytes, versao); },
                                  Qt::BlockingQueuedConnection);
    if (!enviado)
        StationLog::aviso(origem_, QStringLiteral("Torfresma: resposta \"%1\" não enviada: a conexão da leitura \"%2\" não está"
                                                  " mais aberta")
                                       .arg(fromWindows1252(bytes), caixa_.FRetorno));
    // Set for a dropped reply too, so that a later exception in the same box does not make
    // respondeErroAoControlador() send a second one.
    respostaEnviada_ = true;   // answered, or dropped with its log line: the box has had its reply
}

// ---------------------------------------------------------------------------------------------
// Queued to the user-interface thread

void TThreadLeitura::Aguardando()
{
    // Checked when the write comes up: a cycle ending while the station stops must not
    // leave the controller seeing a ready station after the stop's "0".
    if (tags_) {
        escritaTags_->enfileira([this] {
            if (!erpParado_)
                tags_->EscreveTagOPC(nomesTags_.TagWrite, TrocaTagsAsuan::indiceTagWrite, QStringLiteral("1"));
        });
    }
    emit statusText(textoAguardando(vEsteira_));
}

void TThreadLeitura::Sincronizar()
{
    // Not ready is queued before the identification tag is reset, and the queue keeps that order.
    // No erpParado_ test is needed, since these writes can only put "0".
    if (tags_)
        escreveTag(nomesTags_.TagWrite, TrocaTagsAsuan::indiceTagWrite, QStringLiteral("0"));
    emit statusText(textoSincronizar(vEsteira_));
    if (tags_)
        escreveTag(nomesTags_.TagIdent, TrocaTagsAsuan::indiceTagIdent, QStringLiteral("0"));
}

void TThreadLeitura::ExecutaBotaoAtualizar()
{
    emit executaBotaoAtualizar();
}

void TThreadLeitura::Impressao()
{
    if (!tags_ || !heartBeat_.algum())
        return;
    // A heartbeat still waiting to be written stands for this one too.
    if (heartBeatPendente_.exchange(true))
        return;
    escritaTags_->enfileira([this] {
        // Cleared before the tags are written, so a call that comes during the writes queues a new
        // heartbeat instead of being absorbed by this one.
        heartBeatPendente_ = false;
        if (heartBeat_.linha01)
            tags_->EscreveTagOPC(nomesTags_.heartBitLinha01, TrocaTagsAsuan::indiceHeartBitLinha01, QStringLiteral("1"));
        if (heartBeat_.linha02)
            tags_->EscreveTagOPC(nomesTags_.heartBitLinha02, TrocaTagsAsuan::indiceHeartBitLinha02, QStringLiteral("1"));
    });
}

void TThreadLeitura::escreveTag(const QString &tag, int indice, const QString &valor)
{
    // Tag and value are captured by copy because the write runs after the caller has returned.
    escritaTags_->enfileira([this, tag, indice, valor] { tags_->EscreveTagOPC(tag, indice, valor); });
}

void TThreadLeitura::gravaArquivoMonitor()
{
    // Runs on the user-interface thread, as it reads the window's monitor lines. The content is
    // plain Windows-1252 text despite the extension, and a file that cannot be opened costs only a
    // log line.
    const QString nome = PastaTemporaria() + QStringLiteral("logEsteira")
        + FormatDateTime(QStringLiteral("ddmmyyyy_hhmmss"), DateTime::now()) + QStringLiteral(".doc");
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        StationLog::aviso(origem_, QStringLiteral("arquivo de monitoração não gravado: %1").arg(nome));
        return;
    }
    for (const QString &linha : janela_.linhasMonitor())
        arquivo.write(toWindows1252(linha) + "\r\n");
}

void TThreadLeitura::CriaConsultas()
{
    consultas_ = std::make_unique<ConsultasThreadLeitura>();
}

void TThreadLeitura::LiberaConsultas()
{
    consultas_.reset();
}

void TThreadLeitura::ConectaServidorTagsAsuan(const LinhaSelecionada &linha)
{
    tags_ = std::make_unique<TrocaTagsAsuan>(origem_);
    escritaTags_ = std::make_unique<EscritaTagsAsuan>();
    ContextoConfiguracaoAsuan contexto;
    contexto.idLinhaSelecionada = linha.idLinhaProducao;
    contexto.codigoEmpresa = linha.codigoEmpresa;
    contexto.nomeEstacao = linha.nomeEstacao;
    contexto.vLinhaProducao = linha_.vLinhaProducao;
    contexto.origem = origem_;
    // The leading :: selects the free function; without it the name would resolve to this member.
    nomesTags_ = ::ConectaServidorTagsAsuan(*tags_, contexto, caixa_);
    // The station name decides which line heartbeats are written; with none chosen, Impressao()
    // returns without queuing anything.
    heartBeat_ = HeartBeatDaEstacao(linha.nomeEstacao);
    leituraTags_ = std::make_unique<LeituraTagsAsuan>(*tags_, janela_.handOver(), parada_, origem_);
}

QString TThreadLeitura::leituraTagsAsuan(ValoresCaixa &caixa)
{
    // leituraTags_ exists only after an Asuan set-up; other lines get the base class behaviour.
    if (!leituraTags_)
        return ContextoLeituraEsteira::leituraTagsAsuan(caixa);
    Impressao();
    const QString leitura = leituraTags_->le(caixa, FStringAnterior);
    // Asked after le(), which may have reconnected during the poll. The "1" queued by Aguardando()
    // is still held back once erpParado_ is set.
    if (leituraTags_->conexaoRestabelecida())
        Aguardando();   // the tag server came back: ready again for the controller
    return leitura;
}

// ---------------------------------------------------------------------------------------------
// ContextoLeituraEsteira

HandOverFields &TThreadLeitura::campos()
{
    return janela_.handOver();
}

QString TThreadLeitura::controleValor() const
{
    return janela_.controleValor();
}

void TThreadLeitura::setControleValor(const QString &texto)
{
    janela_.setControleValor(texto);
}
