#pragma once

#include <QPointer>

class TDataModule_Library;
class TF_Erro;
class TF_ProducaoAutomatizada;

// The library's process-wide objects: the two singletons created at load time and released by
// LibExit, and the station window opened last.
extern TF_Erro *F_Erro;
extern TDataModule_Library *DataModule_Library;
extern QPointer<TF_ProducaoAutomatizada> F_ProducaoAutomatizada;
