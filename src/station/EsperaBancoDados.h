#pragma once

#include "production/StationLog.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// Gets the station a working database connection again after the database went away: tries to
// reopen the shared connection at once, then after 1 s, 2 s, 4 s ... at most 30 s between tries,
// until the database answers; then runs what was waiting for it. Runs on the user-interface
// thread while no worker runs. One log line when the database does not answer, one when the
// connection is back.
class EsperaBancoDados : public QObject {
    Q_OBJECT
public:
    static constexpr int primeiraEsperaMs = 1000;
    static constexpr int maiorEsperaMs = 30000;

    explicit EsperaBancoDados(QObject *parent = nullptr);

    // Starts waiting (again) for the database; `quandoResponder` runs once it answers.
    void aguarda(const StationLog::Origem &origem, std::function<void()> quandoResponder);
    // Tries once, now; true when the connection answers (reopened when needed).
    bool tentaAgora(const StationLog::Origem &origem);
    void cancela();
    bool aguardando() const;
    // The wait before the next try.
    int proximaEsperaMs() const { return esperaMs_; }

private:
    void tenta();
    bool podeReabrir() const;

    QTimer *timer_;
    StationLog::Origem origem_;
    std::function<void()> quandoResponder_;
    int esperaMs_ = primeiraEsperaMs;
    int tentativas_ = 0;
};
