#pragma once

#include "lines/HandOverFields.h"
#include "production/StationLog.h"

#include <QString>

struct EstadoLinhaCaixa;
struct ValoresCaixa;

// What the line reading needs from the worker that runs it.
class ContextoLeituraEsteira {
public:
    virtual ~ContextoLeituraEsteira() = default;

    virtual HandOverFields &campos() = 0;
    // The worker's own stop request; the waits for the next box end on it.
    virtual const PedidoParada &parada() const = 0;
    // vControleValor: the last line-controller text a cycle took.
    virtual QString controleValor() const = 0;
    virtual void setControleValor(const QString &texto) = 0;

    virtual void setPesagemAtiva(bool ativa) = 0;
    // Queues the busy status text (Sincronizar).
    virtual void sincronizar() = 0;
    // The scale is read over the network ("I") rather than a serial port.
    virtual bool balancaDeRede() const = 0;
    // LeituraGenerica: one scale string in, the current weight as text out.
    virtual QString leituraGenerica(const QString &stringBalanca) = 0;
    // Records the reading time and assembles a scale string from a chunk of the network stream.
    virtual QString stringBalancaRede(const QString &bloco) = 0;
    // Empties the input buffers of the box reader and scale ports that are open.
    virtual void limpaBuffersEntrada() = 0;
    // One poll of an Asuan line's tags: the reading or empty text; may set caixa.vERRO. A
    // context without tags waits for the stop.
    virtual QString leituraTagsAsuan(ValoresCaixa &caixa);
    // Where the reading's events go in the station log.
    virtual const StationLog::Origem &origem() const;
};

// LeituraEsteira: waits for the next box from the line and turns what the line sent into the box
// reading (product 9 digits, pre-label 10 digits, class, type, pieces, "%", grams, "g").
// Serial reader mode (empty supplier): reader code plus a weighing window on the scale.
// Aplipack: the controller's text with the pre-label found by its alphanumeric code.
// Torfresma: the controller's text as received.
// A text equal to the last one taken (vControleValor) is not taken again. The waits for the next
// box wake at once on a new text or a stop request; a stop there gives an empty reading. A
// weighing window once opened runs its full time, so that a box the reader identified is
// weighed or logged, never dropped.
class LeituraEsteira {
public:
    explicit LeituraEsteira(ContextoLeituraEsteira &contexto);

    // Returns the reading (also set in caixa.FRetorno by the caller) or empty text; may set
    // caixa.vERRO and the line state.
    QString ler(const QString &vEsteira, ValoresCaixa &caixa, EstadoLinhaCaixa &linha);
    // The hand-over version of the Torfresma text last taken (0: none yet): the reply to that box
    // goes to the connection the text came on.
    quint64 versaoTorfresma() const { return versaoTorfresma_; }

private:
    QString leituraSerial(ValoresCaixa &caixa, EstadoLinhaCaixa &linha);
    QString leituraAplipack(ValoresCaixa &caixa, EstadoLinhaCaixa &linha);
    QString leituraTorfresma();
    QString leituraAsuan(ValoresCaixa &caixa);

    // Waits until the field holds a text that `aceita` takes; empty text on a stop. The text's
    // version goes to `versaoLida` when given.
    QString aguardaTexto(HandOverFields::Field campo, const std::function<bool(const QString &)> &aceita,
                         quint64 *versaoLida = nullptr);
    // The weighing window: the last weight read within `limite` milliseconds, or empty (also
    // when the window has no time at all).
    QString janelaPesagem(int limite);
    QString lePeso(const QString &texto);
    // A text of the line with a field that is not a number: the box is refused, the log keeps it.
    void registraIlegivel(const QString &texto);

    ContextoLeituraEsteira &contexto_;
    quint64 versaoBalancaRedeLida_ = 0;   // the network scale text last read in a weighing window
    quint64 versaoTorfresma_ = 0;
};
