#pragma once

#include <QString>

// The statements of the production order resolution, as the worker runs them.
namespace OrdemProducaoSql {

// Q_OrdemProducaoDefault: the company's default order and the orders programmed for :data, of
// the line and product (:codigo_produto, '0' for any), active items only
// (:codigo_empresa, :id_linha_producao, :data, :id_processo).
QString ordemProducaoDefault();

// Q_Prioridade_OP: active items of the product on the line, visible to the line's shift
// (:codigo_produto, :id_linha_producao, :id_processo).
QString prioridadeOP();

// Q_OrdemProducao: the orders of the scratch set 9 by priority, with their item of the product
// (:codigo_produto).
QString ordemProducao();

// Q_DetalhesProduto: product and item details of the chosen order and item
// (:ordem_producao, :id_item_tabela_pcp, :codigo_produto, :origem).
QString detalhesProduto();

// The item's state (:id_item_tabela_pcp).
QString situacaoItem();

// Destination piece control of an order without sales order, and of one with (:ID_ORDEM_VENDA).
QString destinoMercadoInterno();
QString destinoOrdemVenda();

} // namespace OrdemProducaoSql
