/*
 * Reports an exception through the routed error window, or through the log and a message box when
 * there is none or it throws.
 */
#include "ui/TrataExcecao.h"

#include "ui/MessageBoxes.h"
#include "ui/TF_Erro.h"

#include <stdexcept>

namespace TrataExcecoes {
namespace {

// Holds the routed window without owning it; null until RoteiaPara is called. It must be routed
// away before the window is destroyed.
TF_Erro *&janelaRoteada()
{
    static TF_Erro *janela = nullptr;
    return janela;
}

} // namespace

void RoteiaPara(TF_Erro *janelaErro)
{
    janelaRoteada() = janelaErro;
}

void TrataExcecao(QObject *sender, const std::exception &excecao)
{
    if (TF_Erro *janela = janelaRoteada()) {
        try {
            janela->Translate(sender, excecao);
            return;
        } catch (const std::exception &falha) {
            // The window's own failure is only logged; the original exception is then reported
            // below.
            qWarning("station: error while showing an error: %s", qUtf8Printable(MensagemDaExcecao(falha)));
        }
    }
    // Not routed to the error window yet, or the window could not show it: a plain message.
    qWarning("station: %s", qUtf8Printable(MensagemDaExcecao(excecao)));
    MessageBoxes::show({QStringLiteral(".:: Erro ::."), MensagemDaExcecao(excecao), QMessageBox::Critical, QMessageBox::Ok});
}

void TrataExcecaoAtual(QObject *sender)
{
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // within a catch block: without a current exception, throw ends the program.
        throw;
    } catch (const std::exception &excecao) {
        TrataExcecao(sender, excecao);
    } catch (...) {
        TrataExcecao(sender, std::runtime_error("Erro desconhecido."));
    }
}

} // namespace TrataExcecoes
