#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

// The step of a printer output that failed; each has its own message to the operator.
enum class EtapaPorta { Vinculo, Abertura, Escrita, Fechamento };

class FalhaPorta : public std::runtime_error {
public:
    FalhaPorta(EtapaPorta etapa, const QString &detalhe)
        : std::runtime_error(detalhe.toStdString()), etapa_(etapa) {}
    EtapaPorta etapa() const { return etapa_; }

private:
    EtapaPorta etapa_;
};

// The operator's message for a failed step of the output to a port.
QString MensagemFalhaPorta(EtapaPorta etapa, const QString &porta);

// An output bound to a printer port: opened for writing (truncating), written, closed. Each step
// raises FalhaPorta with its own step.
class SaidaImpressora {
public:
    virtual ~SaidaImpressora() = default;
    virtual void abre() = 0;
    virtual void escreve(const QByteArray &bytes) = 0;
    virtual void fecha() = 0;
};

// How the bytes written to an output encode their text (the text device needs to know).
enum class CodificacaoPorta { Utf8, Ansi };

// Binds a port text to its output: "tcp://host:port" reaches a network printer's raw port;
// with textoNaImpressora the selected printer prints the text as pages; any other text is
// a file or device opened by its name.
std::unique_ptr<SaidaImpressora> VinculaPorta(const QString &porta, bool textoNaImpressora,
                                              CodificacaoPorta codificacao = CodificacaoPorta::Utf8);

class AvisoImpressora;

// Sends a label held in memory to a port: blank text sends nothing; "GENERIC" (any case) goes to
// the spooler as a RAW document; "TSPRN" prints on the selected printer; anything else is opened
// by name. The text is written in UTF-8 followed by CR LF. Raises StationError with the port
// messages. With an aviso, a network printer or the spooler's queue that reports a cause gets the
// label only once it is ready (EscreveQuandoPronta).
void EnviaParaPorta(const QString &texto, const QString &porta, AvisoImpressora *aviso = nullptr);

// Writes bytes through an output, closing it also when writing failed; raises FalhaPorta.
void EscrevePorta(SaidaImpressora &saida, const QByteArray &bytes);

// EscrevePorta for the port text the output was bound to. With an aviso and a network printer
// ("tcp://"), the printer is asked its host status before and again when the connection cannot
// be made; while it reports a cause the operator sees it (raises EsperaImpressoraRespondida when
// the operator answers first). Bytes go out once: only a connection that was never made is tried
// again.
void EscreveQuandoPronta(SaidaImpressora &saida, const QString &porta, const QByteArray &bytes, AvisoImpressora *aviso);
