#pragma once

#include "core/DateTime.h"

#include <QString>

#include <vector>

// Builders of the ERP rows tests need most. Each inserts one row (and what it cannot live
// without) on the alias Data_Base with fresh keys far above the demo data, and returns the key.
// Fields left at their defaults get values a good box on the demo company would have.
namespace ErpBuilders {

double novaChave();   // a fresh key, unique within the test program

struct Linha {
    QString descricao = QStringLiteral("LINHA DE TESTE");
    QString fornecedor{};            // "Asuan", "Aplipack", "Torfresma"; empty: reader and scale
    QString host{};                  // host_automatizacao; empty: null
    int porta = 0;                 // port_automatizacao; 0: null
    int timeoutPesagem = 7000;
    bool imprimeEtiquetaErro = false;
    bool permitidaAoUsuario = true;   // a row in usuario_linha_producao for the connected user
    int empresa = 1;
};
double criaLinha(const Linha &linha = {});

struct Produto {
    QString codigo{};                // empty: built from the key
    QString descricao = QStringLiteral("PRODUTO DE TESTE");
    double pesoCaixa = 0.8;        // packaging: box weight in kg
    double pesoLiquido = 20;
    int diasValidade = 30;
    double pesoBruto = 0;
    bool pesoPadrao = false;           // the standard weight ("V") replaces the weighed net weight
    double variacaoPesoPadrao = 0;     // below and above pesoLiquido
};
double criaProduto(const Produto &produto = {});

struct OrdemItem {
    double linha = 0;
    double produto = 0;
    DateTime dataProgramacao = DateTime::now().date();
    QString tipoUnidade = QStringLiteral("U");   // "U" boxes, "P" weight
    double quantidadeProduzir = 1000;
    double limiteMinimoPeso = 0;
    double limiteMaximoPeso = 0;
    int empresa = 1;
};
struct OrdemCriada {
    double tabela;
    double item;
};
OrdemCriada criaOrdemItem(const OrdemItem &ordem);

struct PreEtiqueta {
    double linha = 0;
    double produto = 0;
    double tabela = 0;             // 0: null
    QString idAlfa{};                // empty: null
    QString amostra = QStringLiteral("N");
    DateTime criacao = DateTime::now();
    double id = 0;                 // 0: a fresh key
};
double criaPreEtiqueta(const PreEtiqueta &preEtiqueta);

struct Layout {
    QString descricao = QStringLiteral("LAYOUT DE TESTE");
    QString tipo = QStringLiteral("ZPL");
    QString sql{};                   // the field statement
    QString zpl{};                   // the 203 dpi template
};
double criaLayout(const Layout &layout = {});

struct Turno {
    QString descricao = QStringLiteral("TURNO DE TESTE");
    QString inicio = QStringLiteral("06:00");
    QString fim = QStringLiteral("14:00");
    std::vector<double> linhas{};      // the lines that work it
};
double criaTurno(const Turno &turno);

// A row of the automation log as the station writes it.
struct RegistroLog {
    double linha = 0;                  // 0: null
    QString mensagem = QStringLiteral("Gerado Lote Entrada");
    QString stringPlc = QStringLiteral("000000001000000000122%20000g");   // empty: null
    double loteEntrada = 0;            // 0: null
    DateTime criacao = DateTime::now();
    int origemAutomatica = 1;
};
double criaRegistroLog(const RegistroLog &registro);

// A produced box: its lot entry and the log's success row. Returns the lot entry.
struct CaixaProduzida {
    double linha = 0;
    double produto = 0;
    double item = 0;                   // 0: null
    double peso = 20;                  // recorded net weight
    double pesoPadraoReal = 0;         // 0: null
    DateTime criacao = DateTime::now();
};
double criaCaixaProduzida(const CaixaProduzida &caixa);

} // namespace ErpBuilders
