#pragma once

#include "production/ContextoProducao.h"

class TThreadLeitura;

// The context of the worker's run.
ContextoProducao ContextoDaThread(TThreadLeitura &thread);
