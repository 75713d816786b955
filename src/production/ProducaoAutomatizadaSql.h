#pragma once

#include <QString>

// The statements of the production station window, as the window runs them.
namespace ProducaoAutomatizadaSql {

// Q_Empresa: the fixed row "TODAS" (line 0) and the user's active automated lines.
QString empresa();

// Q_LinhaProducao: one of the user's active automated lines, with the line list's columns
// (:id_linha_producao).
QString linhaProducao();

// Q_ValidaTodasLinhasAplipack: the user's active automated Aplipack lines.
QString validaTodasLinhasAplipack();

// Q_Parametros: the company's production parameters (:codigo_empresa).
QString parametros();

// Q_Processo: the line's processes weighed manually at exit (:ID_LINHA_PRODUCAO).
QString processo();

// MainTable: the automation log of one day (:data_criacao) and line (:id_linha_producao, 0 for
// every line), newest first, one window of rows at a time: rows with a key below :ate_id, at
// most `linhasPorJanela` of them.
QString mainTable(int linhasPorJanela);

} // namespace ProducaoAutomatizadaSql
