#pragma once

#include <exception>

class QObject;
class TF_Erro;

// Where the errors of the library's windows go: to the error window's translator once the
// library routes them there, otherwise to the log and a plain message box.
namespace TrataExcecoes {

// From now on errors go to this error window; nullptr ends the routing.
void RoteiaPara(TF_Erro *janelaErro);

void TrataExcecao(QObject *sender, const std::exception &excecao);
void TrataExcecaoAtual(QObject *sender);

} // namespace TrataExcecoes
