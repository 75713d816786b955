#pragma once

#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"

#include <QDate>

// One production day, 01/03/2024 from 06:00 to 06:00, of two lines of company 1, with boxes and
// refusals on both sides of the day's boundaries and rows that are neither.
//
// Line 1 works MANHÃ 06:00-14:00 and NOITE 22:00-06:00, line 2 TARDE 14:00-22:00.
// Line 1: produced 06:00:00, 06:59:59, 07:00:00 (19.5, 20, 21 kg), 16:00 (18 kg, outside its shifts),
// 23:30 and 02:15 of a standard-weight product (10 kg recorded, 10.3 and 9.8 weighed), 05:59:59
// (22 kg); 05:59:59 of the day before and 06:00:00 of the day after; refused ERROR_0005 three
// times at 08:10, ERROR_0009 at 08:20, ERROR_0022 at 01:00; a label failure (ERROR_9992 with its
// lot entry), a set-up failure without a box reading, a manual station's row and a worker stop
// without message at 09:00.
// Line 2: produced 10:00 (20.5 kg), refused ERROR_0008 at 15:00.
class DiaDeTeste : public ErpDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        using namespace ErpBuilders;
        database().execute(QStringLiteral(
            "update xerma_pcp.parametros set hora_inicio_dia = timestamp '2000-01-01 06:00:00' where codigo_empresa = 1"));
        linha1 = criaLinha({.descricao = QStringLiteral("LINHA ESTATISTICA 1")});
        linha2 = criaLinha({.descricao = QStringLiteral("LINHA ESTATISTICA 2")});
        criaTurno({.descricao = QStringLiteral("MANHÃ"), .inicio = QStringLiteral("06:00"), .fim = QStringLiteral("14:00"),
                   .linhas = {linha1}});
        criaTurno({.descricao = QStringLiteral("NOITE"), .inicio = QStringLiteral("22:00"), .fim = QStringLiteral("06:00"),
                   .linhas = {linha1}});
        criaTurno({.descricao = QStringLiteral("TARDE"), .inicio = QStringLiteral("14:00"), .fim = QStringLiteral("22:00"),
                   .linhas = {linha2}});

        const double picanha = criaProduto({.codigo = QStringLiteral("EST001"), .descricao = QStringLiteral("PICANHA"),
                                            .pesoBruto = 20});
        const double costela = criaProduto({.codigo = QStringLiteral("EST002"), .descricao = QStringLiteral("COSTELA"),
                                            .pesoLiquido = 10, .pesoPadrao = true, .variacaoPesoPadrao = 0.5});
        const double itemPicanha =
            criaOrdemItem({.linha = linha1, .produto = picanha, .limiteMinimoPeso = 18, .limiteMaximoPeso = 22}).item;
        const double itemCostela = criaOrdemItem({.linha = linha1, .produto = costela}).item;

        const auto caixa = [](double linha, double produto, double item, double peso, DateTime quando, double real = 0) {
            return criaCaixaProduzida(
                {.linha = linha, .produto = produto, .item = item, .peso = peso, .pesoPadraoReal = real, .criacao = quando});
        };
        caixa(linha1, picanha, itemPicanha, 20, dia(0, 5, 59, 59));
        const double primeira = caixa(linha1, picanha, itemPicanha, 19.5, dia(1, 6, 0, 0));
        caixa(linha1, picanha, itemPicanha, 20, dia(1, 6, 59, 59));
        caixa(linha1, picanha, itemPicanha, 21, dia(1, 7, 0, 0));
        caixa(linha1, picanha, itemPicanha, 18, dia(1, 16, 0, 0));
        caixa(linha1, costela, itemCostela, 10, dia(1, 23, 30, 0), 10.3);
        caixa(linha1, costela, itemCostela, 10, dia(2, 2, 15, 0), 9.8);
        caixa(linha1, picanha, itemPicanha, 22, dia(2, 5, 59, 59));
        caixa(linha1, picanha, itemPicanha, 20, dia(2, 6, 0, 0));
        caixa(linha2, picanha, itemPicanha, 20.5, dia(1, 10, 0, 0));

        const auto registro = [](double linha, const QString &mensagem, DateTime quando) {
            return RegistroLog{.linha = linha, .mensagem = mensagem, .criacao = quando};
        };
        for (int i = 0; i < 3; ++i)
            criaRegistroLog(registro(linha1, erro0005, dia(1, 8, 10, 0)));
        criaRegistroLog(registro(linha1, QStringLiteral("ERROR_0009: Peso acima do permitido"), dia(1, 8, 20, 0)));
        criaRegistroLog(registro(linha1, erro0022, dia(2, 1, 0, 0)));
        criaRegistroLog(registro(linha2, QStringLiteral("ERROR_0008: Peso abaixo do permitido"), dia(1, 15, 0, 0)));

        RegistroLog falhaEtiqueta = registro(linha1, QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira"),
                                             dia(1, 9, 0, 0));
        falhaEtiqueta.loteEntrada = primeira;
        criaRegistroLog(falhaEtiqueta);
        RegistroLog montagem = registro(linha1, QStringLiteral("ERROR_9994: Erro ao buscar nomes da tag's na tabela de "
                                                               "parâmetros"),
                                        dia(1, 9, 0, 0));
        montagem.stringPlc.clear();
        criaRegistroLog(montagem);
        RegistroLog manual = registro(linha1, QStringLiteral("ERROR_0008: Peso abaixo do permitido"), dia(1, 9, 0, 0));
        manual.origemAutomatica = 0;
        criaRegistroLog(manual);
        RegistroLog parada = registro(linha1, {}, dia(1, 9, 0, 0));
        criaRegistroLog(parada);
    }

    // A moment of the test day (1), of the day before (0, 29/02/2024) or of the day after (2).
    static DateTime dia(int d, int hora, int minuto, int segundo)
    {
        return d == 0 ? DateTime::fromParts(2024, 2, 29, hora, minuto, segundo)
                      : DateTime::fromParts(2024, 3, d, hora, minuto, segundo);
    }

    static inline const QDate diaDeTeste{2024, 3, 1};
    static inline double linha1 = 0;
    static inline double linha2 = 0;
    static inline const QString erro0005 =
        QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
    static inline const QString erro0022 = QStringLiteral(
        "ERROR_0022: Operação não permitida! A O.P ( 123 ), falta pesar 5 Kg, é necessário concluir a mesma!");
};
