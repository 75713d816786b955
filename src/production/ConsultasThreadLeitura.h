#pragma once

#include "db/Query.h"

// The worker's own statements, copies of the window's design-time queries on the alias
// Data_Base (CriaConsultas creates them, LiberaConsultas releases them). Steps of a box that have
// a statement of their own set its text here.
struct ConsultasThreadLeitura {
    ConsultasThreadLeitura();

    Query Q_Balanca;
    Query Q_ListaBalanca;
    Query Q_DetalhesProduto;
    Query Q_OrdemProducao;
    Query Q_Prioridade_OP;
    Query Q_OrdemProducaoDefault;
    Query Q_InsereLoteEntrada;
    Query Q_Tara;
    Query Q_Aux;
    Query Q_InsereProducao_Automatica;
    Query Q_Layout_Ordem;
    Query Q_Layout;
    Query Q_LinhaProducao;
    Query Q_ValidarEtiqueta;
    Query Q_DestinoOP;
    Query Q_LoteSeparacao;
    Query Q_PreEtiquetaQtdAmostra;
    Query Q_InsereLoteSeparacao;
    Query Q_PreEtiqueta;
    Query Q_AlteraPreEtiqueta;
    Query Q_BuscaOPAtiva;
};
