/*
 * Holds a caller back while a printer reports a cause and shows that cause to the operator
 * meanwhile. AguardaFilaCups turns a queue name into a status query and hands it to
 * AguardaImpressora, which polls it and drives the given message object. The message closes both
 * when the printer becomes ready and when the operator answers, and only the second case raises.
 */
#include "labels/EsperaImpressora.h"

#include "ui/TF_MensagemPadrao.h"

#include <optional>

namespace {

class AvisoMensagemPadrao : public AvisoImpressora {
public:
    explicit AvisoMensagemPadrao(int tamanhoFonte) : tamanhoFonte_(tamanhoFonte) {}

    void mostra(const QString &mensagem) override
    {
        if (mensagem_)
            mensagem_->alteraTexto(mensagem);
        else
            mensagem_.emplace(mensagem, tamanhoFonte_, true);
    }
    // With no message open this returns false at once, without waiting; AguardaImpressora shows
    // one first, so the wait also paces its polling.
    bool aguardaOperador(int ms) override { return mensagem_ && mensagem_->aguardaResposta(ms).has_value(); }
    void fecha() override { mensagem_.reset(); }

private:
    int tamanhoFonte_;
    std::optional<MensagemPadraoAberta> mensagem_;
};

} // namespace

std::unique_ptr<AvisoImpressora> AvisoNaMensagemPadrao(int tamanhoFonte)
{
    return std::make_unique<AvisoMensagemPadrao>(tamanhoFonte);
}

void AguardaImpressora(CausaImpressora causa, const std::function<CausaImpressora()> &consulta, AvisoImpressora &aviso,
                       int intervaloMs)
{
    CausaImpressora mostrada = CausaImpressora::Nenhuma;
    while (causa != CausaImpressora::Nenhuma) {
        if (causa != mostrada) {
            aviso.mostra(MensagemCausaImpressora(causa));
            mostrada = causa;
        }
        if (aviso.aguardaOperador(intervaloMs)) {
            aviso.fecha();
            throw EsperaImpressoraRespondida();
        }
        causa = consulta();
    }
    aviso.fecha();
}

void AguardaFilaCups(const QString &impressora, AvisoImpressora *aviso)
{
    if (!aviso || impressora.isEmpty())
        return;
    const auto consulta = [&] { return ConsultaStatusFila(impressora); };
    AguardaImpressora(consulta(), consulta, *aviso);
}
