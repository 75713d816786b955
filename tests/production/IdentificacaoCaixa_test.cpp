// The identification of a box: the first of the checks, so its refusals win over every later one.
#include "production/IdentificacaoCaixa.h"

#include "production/MensagensErro.h"

#include "RecusaFixture.h"

namespace {

using namespace MensagensErro;

// Ties pre-label 3002 to a lot entry, which makes a new reading of it count as already produced.
// Two cases add a second reason for refusal, the inactive line or a weight of zero, and still
// expect ERROR_0005: this check has to run before both.
const QString producaoDaCaixa3002 = QStringLiteral(
    "insert into xerma_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada, mensagem_erro)"
    " values (1, 3002, 9501, 'Gerado Lote Entrada')");
// Alone it gives ERROR_0014 for pre-label 3002. Combined with the production row or the pending
// sample it shows which refusal wins, ERROR_0005 or ERROR_0018.
const QString linhaInativa = QStringLiteral("update xerma_pcp.linha_producao set ativa = 0 where id_linha_producao = 3");
// A sample is pending while amostra is 'S' and data_coleta_amostra is not filled in. The last case
// runs this statement and then sets that date, and the same reading passes. On an inactive line
// the sample still has to be looked at after the line was refused, since ERROR_0018 takes the
// place of ERROR_0014.
const QString amostraPendente3002 = QStringLiteral("update xerma_pcp.pre_etiqueta set amostra = 'S' where id_pre_etiqueta = 3002");

// In the order in which the identification checks run (the pending sample replaces a refusal of
// the pre-label's line). The box check runs them all: BoxIsRefusedWithTheFirstFailingRule.
INSTANTIATE_TEST_SUITE_P(
    Identificacao, RecusaTest,
    ::testing::Values(
        Recusa{"product code missing", {}, leitura("0", 3001, 12, 20500), ERROR_0001},
        Recusa{"pre-label number missing", {}, QStringLiteral("0000001230000000000R1012%20500g"), ERROR_0001},
        Recusa{"product code in letters", {}, QStringLiteral("ABCDEFGHI0000003002R1012%20500g"), ERROR_0001},
        Recusa{"pre-label number in letters", {}, QStringLiteral("000000123ABCDEFGHIJR1012%20500g"), ERROR_0001},
        Recusa{"pre-label number with a letter", {}, QStringLiteral("00000012300000030X2R1012%20500g"), ERROR_0001},
        Recusa{"5000 characters of text", {}, QString(5000, QLatin1Char('x')), ERROR_0001},
        Recusa{"already produced, even on an inactive line", {producaoDaCaixa3002, linhaInativa},
               leitura("123", 3002, 12, 20500), ERROR_0005},
        Recusa{"already produced wins over a bad weight", {producaoDaCaixa3002}, leitura("123", 3002, 12, 0), ERROR_0005},
        Recusa{"unknown pre-label", {}, leitura("123", 99999, 12, 20500), ERROR_0004},
        Recusa{"inactive line", {linhaInativa}, leitura("123", 3002, 12, 20500), ERROR_0014},
        Recusa{"pending sample", {amostraPendente3002}, leitura("123", 3002, 12, 20500), ERROR_0018},
        Recusa{"pending sample on an inactive line", {amostraPendente3002, linhaInativa},
               leitura("123", 3002, 12, 20500), ERROR_0018},
        Recusa{"collected sample passes",
               {amostraPendente3002, "update xerma_pcp.pre_etiqueta set data_coleta_amostra = localtimestamp where id_pre_etiqueta = 3002"},
               leitura("123", 3002, 12, 20500), QString()}));

} // namespace
