#pragma once

#include <QString>

// The statements of the destination lot control, as the worker runs them.
namespace LoteSeparacaoSql {

QString destinoOP();               // :id_tabela_pcp, :sequencial_produto
QString loteSeparacao();           // :data_producao, :sequencial_produto, :id_lote_separacao
QString preEtiquetaQtdAmostra();   // :id_lote_separacao
QString preEtiqueta();             // :SEQUENCIAL_PRODUTO, :ID_PRE_ETIQUETA, :ID_TABELA_PCP, :DATA_PRODUCAO
QString buscaOPAtiva();            // :sequencial_produto, :id_linha_producao, :id_destino_abate, :data_producao
QString insereLoteSeparacao();
QString alteraPreEtiqueta();
QString atualizaLote();            // :PESO_PRODUZIDO, :SITUACAO, :ID_LOTE_SEPARACAO
QString encerraLote();             // :ID_LOTE_SEPARACAO
QString maiorSequenciaLote();      // :data_lote

} // namespace LoteSeparacaoSql
