/*
 * Connects the host's calls to the library. An entry that opens or checks something first makes
 * sure an application object exists, since Qt widgets cannot be created without one, and then does
 * its work inside a try block. What is thrown there goes to the error window or, for the check, to
 * the callback.
 */
#include "host/Exports.h"

#include "db/DatabaseHelpers.h"
#include "host/LibraryGlobals.h"
#include "host/LibraryLifetime.h"
#include "host/TDataModule_Library.h"
#include "host/VerificacaoEstacao.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "ui/MessageBoxes.h"
#include "ui/TrataExcecao.h"

#include <memory>

// Becomes null by itself when the window is destroyed, so the release at unload can delete what it
// holds even after the user closed it.
QPointer<TF_ProducaoAutomatizada> F_ProducaoAutomatizada;

namespace {

void AbreEstacaoModal()
{
    std::unique_ptr<TF_ProducaoAutomatizada> janela(new TF_ProducaoAutomatizada);
    // The unique_ptr owns this window; deletion on close would destroy it a second time.
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    F_ProducaoAutomatizada = janela.get();
    // A difference of up to 0.125 either way passes. Beyond that the window, already built, is
    // destroyed without being shown.
    if (LibraryLifetime::RelogiosConferem(DataHoraServidor(), DateTime::now()))
        MessageBoxes::execWindow(*janela);
    else
        MessageBoxes::advertencia(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
}

void AbreEstacaoNaoModal()
{
    auto *janela = new TF_ProducaoAutomatizada;
    // Nobody here keeps ownership: the window outlives this call and deletes itself when closed.
    janela->setAttribute(Qt::WA_DeleteOnClose, true);
    F_ProducaoAutomatizada = janela;
    janela->show();
}

} // namespace

void DBSync(void *, SQLHDBC handle, void *)
{
    LibraryLifetime::GaranteAplicacao();
    try {
        // Must come first: it creates the error window and the data module that the next two steps
        // use, and does nothing when already loaded.
        LibraryLifetime::CarregaBiblioteca();
        LibraryLifetime::RoteiaExcecoesParaTranslate();
        DataModule_Library->AdotaConexaoHospedeiro(handle);
    } catch (...) {
        TrataExcecoes::TrataExcecaoAtual(nullptr);
    }
}

void Ex_F_ProducaoAutomatizada(void *, bool modal)
{
    LibraryLifetime::GaranteAplicacao();
    try {
        LibraryLifetime::CarregaBiblioteca();
        if (modal)
            AbreEstacaoModal();
        else
            AbreEstacaoNaoModal();
    } catch (...) {
        TrataExcecoes::TrataExcecaoAtual(nullptr);
    }
}

void Ex_VerificaEstacao(SQLHDBC handle, LinhaVerificacaoFunction linha, void *contexto)
{
    const auto relata = [linha, contexto](const ItemVerificado &item) {
        // The UTF-8 buffers are temporaries that die when the call returns, so the callback must
        // copy any text it wants to keep.
        linha(contexto, static_cast<int>(item.situacao), item.item.toUtf8().constData(), item.dica.toUtf8().constData());
    };
    LibraryLifetime::GaranteAplicacao();
    try {
        VerificaEstacao(handle, relata);
    } catch (const std::exception &erro) {
        // A failure of the check itself is reported as one more item, after those already
        // delivered.
        relata({SituacaoItem::Falha, QStringLiteral("check"), QString::fromUtf8(erro.what())});
    } catch (...) {
        relata({SituacaoItem::Falha, QStringLiteral("check"), QStringLiteral("the check ended on an unknown error")});
    }
}

void LibExit()
{
    try {
        LibraryLifetime::DescarregaBiblioteca();
    } catch (...) {
        // Only logged, because the error window may already be gone at this point.
        qWarning("station: release of the library failed");
    }
}
