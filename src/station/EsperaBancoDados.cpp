/*
 * Retries the shared database connection from a single-shot timer and runs one stored callback
 * when it answers. aguarda resets the state and starts the timer, tenta makes each try through
 * tentaAgora and either finishes, gives up or starts the timer again with a longer wait.
 */
#include "station/EsperaBancoDados.h"

#include "db/DatabaseConnection.h"
#include "db/DatabaseError.h"

#include <QTimer>

#include <algorithm>

namespace {

const QString aliasBanco = QStringLiteral("Data_Base");

} // namespace

EsperaBancoDados::EsperaBancoDados(QObject *parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &EsperaBancoDados::tenta);
}

void EsperaBancoDados::aguarda(const StationLog::Origem &origem, std::function<void()> quandoResponder)
{
    origem_ = origem;
    quandoResponder_ = std::move(quandoResponder);
    esperaMs_ = primeiraEsperaMs;
    tentativas_ = 0;
    // A zero wait makes the first try from the event loop, after aguarda has returned.
    timer_->start(0);
}

void EsperaBancoDados::cancela()
{
    timer_->stop();
    quandoResponder_ = {};
}

bool EsperaBancoDados::aguardando() const
{
    return timer_->isActive();
}

bool EsperaBancoDados::tentaAgora(const StationLog::Origem &origem)
{
    DatabaseConnection *existente = nullptr;
    try {
        existente = &DatabaseConnection::byAlias(aliasBanco);
    } catch (const DatabaseError &) {
        return false;   // no connection at all: nothing to reopen
    }
    try {
        DatabaseConnection &conexao = *existente;
        if (conexao.answers())
            return true;
        QString motivo;
        if (conexao.reestablish(&motivo)) {
            StationLog::info(origem, QStringLiteral("conexão com o banco de dados restabelecida"));
            return true;
        }
        // Only tenta raises the count, so a series of failed tries logs this once.
        if (tentativas_ == 0)
            StationLog::aviso(origem, QStringLiteral("o banco de dados não responde: %1").arg(motivo));
    } catch (const DatabaseError &erro) {
        if (tentativas_ == 0)
            StationLog::aviso(origem, QStringLiteral("o banco de dados não responde: %1").arg(erro.message()));
    }
    return false;
}

bool EsperaBancoDados::podeReabrir() const
{
    try {
        return DatabaseConnection::byAlias(aliasBanco).canReopen();
    } catch (const DatabaseError &) {
        return false;
    }
}

void EsperaBancoDados::tenta()
{
    if (tentaAgora(origem_)) {
        tentativas_ = 0;
        // The member is emptied before the call, so the callback may call aguarda again without
        // its new callback being wiped.
        if (auto quandoResponder = std::exchange(quandoResponder_, {}))
            quandoResponder();
        return;
    }
    ++tentativas_;
    if (!podeReabrir()) {
        cancela();   // said in the log: nothing to reopen the connection from
        return;
    }
    // The waits run 1000, 2000, 4000, 8000, 16000 and then 30000 ms, as 32000 is cut to the
    // maximum.
    timer_->start(esperaMs_);
    esperaMs_ = std::min(esperaMs_ * 2, maiorEsperaMs);
}
