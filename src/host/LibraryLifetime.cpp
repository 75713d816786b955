#include "host/LibraryLifetime.h"

#include "core/FormatSettings.h"
#include "host/LibraryApplication.h"
#include "host/LibraryGlobals.h"
#include "host/TDataModule_Library.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "ui/TF_Erro.h"
#include "ui/TrataExcecao.h"

#include <QApplication>

#include <memory>

TF_Erro *F_Erro = nullptr;
TDataModule_Library *DataModule_Library = nullptr;

namespace LibraryLifetime {
namespace {

struct EstadoBiblioteca {
    bool carregada = false;
    std::unique_ptr<LibraryApplication> aplicacao;
};

EstadoBiblioteca &estado()
{
    static EstadoBiblioteca instancia;
    return instancia;
}

// Library-mode start of the widget suite. Qt widgets need no start of their own inside a
// shared library; the step stays so that the order of the load-time steps stays visible.
void IniciaModoBiblioteca() {}

// Its finish, after every window of the library was destroyed.
void FinalizaModoBiblioteca() {}

} // namespace

bool GaranteAplicacao()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char nome[] = "station";
        static char *argv[] = {nome, nullptr};
        estado().aplicacao = std::make_unique<LibraryApplication>(argc, argv);
    }
    return AplicacaoDaBiblioteca();
}

bool AplicacaoDaBiblioteca()
{
    return static_cast<bool>(estado().aplicacao);
}

void CarregaBiblioteca()
{
    if (estado().carregada)
        return;
    IniciaModoBiblioteca();
    F_Erro = new TF_Erro;
    DataModule_Library = new TDataModule_Library;
    FormatSettings formato = FormatSettings::current();
    formato.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    FormatSettings::setCurrent(formato);
    estado().carregada = true;
}

bool Carregada()
{
    return estado().carregada;
}

// Qt has no application-wide handler of errors that escape an event handler: only the
// application object's notify() can catch them. When the library created the application
// (LibraryApplication) its notify() routes them here; in a host's own application object they
// stay the host's, and the library's windows catch their own errors (TrataExcecao).
void RoteiaExcecoesParaTranslate()
{
    TrataExcecoes::RoteiaPara(F_Erro);
}

void DescarregaBiblioteca()
{
    // A station window still open works on the connection and may have a worker running:
    // it goes first, stopping its worker while the connection is still there.
    delete F_ProducaoAutomatizada.data();
    TrataExcecoes::RoteiaPara(nullptr);
    if (TF_Erro *erro = std::exchange(F_Erro, nullptr))
        delete erro;
    if (TDataModule_Library *modulo = std::exchange(DataModule_Library, nullptr))
        delete modulo;
    FinalizaModoBiblioteca();
    estado().carregada = false;
    estado().aplicacao.reset();
}

bool RelogiosConferem(DateTime servidor, DateTime local)
{
    return !(servidor - 0.125 > local || servidor + 0.125 < local);
}

} // namespace LibraryLifetime
