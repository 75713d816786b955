#pragma once

#include "labels/StatusImpressora.h"

#include <functional>
#include <memory>
#include <stdexcept>

// The operator's side of a wait for a printer: a message naming the cause, closed by the wait
// once the printer is ready, or answered by the operator first.
class AvisoImpressora {
public:
    virtual ~AvisoImpressora() = default;
    // Shows the message, or changes its text while it is shown.
    virtual void mostra(const QString &mensagem) = 0;
    // Waits at most that long for the operator; true once the operator has answered.
    virtual bool aguardaOperador(int ms) = 0;
    // Closes the message when it is still shown.
    virtual void fecha() = 0;
};

// The standard message (font size given, with the error sound) shown on the user-interface thread
// while the calling thread waits for the printer.
std::unique_ptr<AvisoImpressora> AvisoNaMensagemPadrao(int tamanhoFonte);

// The label was not sent: the operator answered the printer's message before it was ready.
class EsperaImpressoraRespondida : public std::runtime_error {
public:
    EsperaImpressoraRespondida() : std::runtime_error("Impressora não pronta") {}
};

// While the printer reports a cause, the operator sees it and the printer is asked again every
// intervaloMs. Returns once the printer reports ready (the message is closed); raises
// EsperaImpressoraRespondida when the operator answers first.
void AguardaImpressora(CausaImpressora causa, const std::function<CausaImpressora()> &consulta, AvisoImpressora &aviso,
                       int intervaloMs = 500);

// The same for a CUPS queue by its name (nothing to wait for without a name).
void AguardaFilaCups(const QString &impressora, AvisoImpressora *aviso);
