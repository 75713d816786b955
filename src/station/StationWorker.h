#pragma once

#include "core/Variant.h"
#include "lines/CriacaoThreadAbortada.h"

#include <QObject>
#include <QString>

#include <memory>

class TF_ProducaoAutomatizada;

// The station's reading worker (TThreadLeitura) as the window drives it.
//
// Lifecycle: created by CriaThreadLeitura on the user-interface thread, where it loads the
// selected line's parameters and opens its peripherals and line connection; started once by
// start(); then it runs the box cycle on its own thread until it is told to stop or an error
// ends the run. At the end of every started run it releases its connections and emits
// terminou() exactly once. Destroying a worker waits for its thread.
//
// The signals are emitted from the worker's thread and reach the window queued, in the order
// they were emitted, on the user-interface thread; the worker never blocks on them.
class StationWorker : public QObject {
    Q_OBJECT
public:
    // Values handed over at start (the window's start procedure).
    struct StartValues {
        Variant utilizaRendimento = Variant(0);   // configuration utiliza_rendimento, 0 when null
        double idioma = 0;                        // label language
    };

    using QObject::QObject;

    // Resets the per-box values, takes the start values and runs the loop on the worker's
    // thread. Called once, on the user-interface thread.
    virtual void start(const StartValues &values) = 0;
    virtual bool isStarted() const = 0;
    // Started and terminou() not emitted yet.
    virtual bool isRunning() const = 0;

    // The conveyor supplier the worker runs as (vEsteira): "Asuan", "Aplipack", "Torfresma", or
    // empty for a serial reader and scale.
    virtual QString esteira() const = 0;

    // The window's stop procedure calls these in this order (user-interface thread):
    // sinalizaErpParado on every stop (Asuan: "0" to the ERP-ready tag; other lines: nothing),
    // then, unless the worker was told to stop already, DesconectarThread and requestStop.
    virtual void sinalizaErpParado() = 0;
    virtual void DesconectarThread() = 0;
    // Sets the stop flag the loop polls; the step in progress finishes first.
    virtual void requestStop() = 0;
    virtual bool stopRequested() const = 0;
    // A box reading was taken and its outcome is not done yet (its database work may be under
    // way on the shared connection).
    virtual bool caixaEmCurso() const { return false; }

signals:
    // Aguardando / Sincronizar: a status text for the window's status box.
    void statusText(const QString &texto);
    // ExecutaBotaoAtualizar: refresh the window's grid.
    void executaBotaoAtualizar();
    // End of the run (the window's ExecutarDepoisThread). comErro: an error ended the loop.
    void terminou(bool comErro);
};

// Creates the worker for the line selected in the window; the set-up runs here, on the
// user-interface thread. Raises CriacaoThreadAbortada, or any other error to be shown.
std::unique_ptr<StationWorker> CriaThreadLeitura(TF_ProducaoAutomatizada &janela);
