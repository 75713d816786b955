#pragma once

#include "statistics/DiaProducao.h"
#include "statistics/HistogramaPeso.h"

#include <QString>

#include <vector>

// What the statistics of a day are read for: a line (0 for every line) of a company, a date.
struct FiltroEstatisticas {
    double idLinhaProducao = 0;
    double codigoEmpresa = 1;
    QString descricaoLinha;
    QDate dia;
};

struct CaixasHora {
    int minutoInicio = 0;   // time of day the hour begins
    int produzidas = 0;
    int recusadas = 0;
};

struct RecusasCodigo {
    int codigo = 0;
    QString mensagem;     // one message of the code as logged
    int caixas = 0;
    double participacao = 0;   // share of the day's refusals, 0 to 1
};

struct PesoProduto {
    QString codigoProduto;
    QString descricao;
    bool pesoPadrao = false;
    LimitesPeso limites;
    std::vector<ClassePeso> classes;
    int caixas = 0;
};

// Weight given away above the standard by the boxes of a standard-weight product.
struct ExcedenteProduto {
    QString codigoProduto;
    QString descricao;
    int caixas = 0;
    double excedente = 0;   // kg, peso_padrao_real - peso summed
    double porCaixa() const { return caixas > 0 ? excedente / caixas : 0; }
};

struct TotalTurno {
    QString descricao;
    QString horaInicio;
    QString horaFim;
    int caixas = 0;
    double pesoLiquido = 0;
    int recusadas = 0;
    double taxaRecusa() const { return caixas + recusadas > 0 ? double(recusadas) / (caixas + recusadas) : 0; }
};

// The figures of one production day of a line or of every line.
struct EstatisticasDia {
    FiltroEstatisticas filtro;
    DiaProducao dia;
    std::vector<CaixasHora> porHora;        // the 24 hours of the day, from its start
    std::vector<RecusasCodigo> recusas;     // most refused first
    std::vector<PesoProduto> pesos;         // by product code
    std::vector<ExcedenteProduto> excedentes;
    std::vector<TotalTurno> turnos;         // the line's shifts, then boxes outside them, then the day
    int produzidas = 0;
    int recusadas = 0;
    double pesoLiquido = 0;
};

// Reads the statistics of a day from the automation log and the lot entries, on the alias
// given. The company's start hour is read once; each refresh then runs its three statements in
// one round trip where the database allows it.
class LeituraEstatisticas {
public:
    explicit LeituraEstatisticas(const QString &alias = QStringLiteral("Data_Base"));

    // The start hour "HH24:MI" of the company's production day (empty: midnight).
    QString horaInicioDia(double codigoEmpresa);
    EstatisticasDia le(const FiltroEstatisticas &filtro);
    // The alias the next statements use.
    void setAlias(const QString &alias) { alias_ = alias; }

    static constexpr const char *textoForaDosTurnos = "Fora dos turnos";
    static constexpr const char *textoTotalDia = "Total do dia";

private:
    QString alias_;
    double empresaLida_ = -1;
    QString horaInicio_;
};
