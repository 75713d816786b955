#pragma once

#include "db/Query.h"
#include "production/ContextoProducao.h"
#include "production/ConsultasThreadLeitura.h"
#include "production/ProducaoAutomatizadaSql.h"
#include "production/ValoresCaixa.h"
#include "support/ErpTestDatabase.h"
#include "support/LeituraCaixa.h"

#include <QString>

#include <memory>

// The production steps of a box on the ERP database of the demo company, without a window:
// the worker's statements and line state, and the window's line, parameter and process
// queries opened for the line as the station would have them while it runs. Every test starts
// from a fresh copy of the database.
//
// Demo rows used: line 3 (Torfresma, factory code 3) with order 5003: item 6005 of product 123
// (counted in boxes) and item 6006 of product 789 (sales order 7001, destination with
// separation lots); pre-labels 3001-3010 (product 123) and 3011-3015 (product 789).
class ProducaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<ErpTestDatabase>();
        abreLinha(3);
    }
    void TearDown() override
    {
        consultas_.reset();
        Q_Empresa.close();
        Q_Parametros.close();
        Q_Processo.close();
        database_.reset();
    }

    ErpTestDatabase &database() { return *database_; }

    // The window's queries for a line, as selected in the station.
    void abreLinha(int idLinha, const QString &fornecedor = QStringLiteral("Torfresma"))
    {
        esteira_ = fornecedor;
        consultas_ = std::make_unique<ConsultasThreadLeitura>();
        linha_ = EstadoLinhaCaixa{};
        Q_Empresa.setSql(ProducaoAutomatizadaSql::linhaProducao());
        Q_Empresa.bindInteger("id_linha_producao", idLinha);
        Q_Empresa.open();
        Q_Parametros.setSql(ProducaoAutomatizadaSql::parametros());
        Q_Parametros.bind("codigo_empresa", Q_Empresa.field("codigo_empresa"));
        Q_Parametros.open();
        Q_Processo.setSql(ProducaoAutomatizadaSql::processo());
        Q_Processo.bindInteger("ID_LINHA_PRODUCAO", idLinha);
        Q_Processo.open();
    }

    ContextoProducao contexto()
    {
        return ContextoProducao{*consultas_, linha_, esteira_, Q_Empresa, Q_Parametros, Q_Processo,
                                QStringLiteral("DEMO-STATION"), StationLog::Origem{},
                                QStringLiteral("DEMO-STATION"), Variant(0), ServicosEstacao{}};
    }

    static ValoresCaixa caixa(const QString &leitura)
    {
        ValoresCaixa valores;
        valores.FRetorno = leitura;
        return valores;
    }

    void sql(const QString &texto) { database().execute(texto); }
    Variant valor(const QString &texto) { return database().value(texto); }

    EstadoLinhaCaixa &linha() { return linha_; }

    Query Q_Empresa;
    Query Q_Parametros;
    Query Q_Processo;

private:
    std::unique_ptr<ErpTestDatabase> database_;
    std::unique_ptr<ConsultasThreadLeitura> consultas_;
    EstadoLinhaCaixa linha_;
    QString esteira_;
};
