/*
 * Checks how scale text becomes a weight, a stable flag and an accepted flag, and how a stream of
 * characters is first cut into such strings. A TBalanca remembers earlier weights, repeat counts
 * and unread characters, so the order of strings within a test matters and each test starts with a
 * new object. Tests that read a weight hold a ComFormatoDaEstacao, because the conversion follows
 * the process-wide decimal separator. The last group feeds chunks to the stream assembly and tells
 * an untouched result from an empty one.
 */
#include "peripherals/TBalanca.h"

#include "core/FormatSettings.h"
#include "support/BalancaDeTeste.h"
#include "support/FormatSettingsGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a test under the stations' number format and puts the previous one back afterwards.
class ComFormatoDaEstacao {
public:
    explicit ComFormatoDaEstacao(QChar separadorDecimal = QLatin1Char(',')) : guarda_(formato(separadorDecimal)) {}

private:
    static FormatSettings formato(QChar separadorDecimal)
    {
        FormatSettings formato = FormatSettings::current();
        formato.decimalSeparator = separadorDecimal;
        // The thousands separator takes the other of the two characters, so the two separators
        // never coincide.
        formato.thousandSeparator = separadorDecimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        return formato;
    }

    FormatSettingsGuard guarda_;
};

// The defaulted comparison is exact, with no tolerance for rounding in the weight.
struct Publicado {
    double peso;
    bool estavel;
    bool processada;
    bool operator==(const Publicado &) const = default;
};

// GoogleTest finds this function through the argument's namespace, so it has to stay beside
// Publicado.
void PrintTo(const Publicado &p, std::ostream *os)
{
    *os << "{peso " << p.peso << (p.estavel ? ", stable" : ", unstable")
        << (p.processada ? ", accepted}" : ", rejected}");
}

// Reads the weight and the stable flag even when the string was rejected; they then show what the
// scale still publishes.
Publicado processa(TBalanca &balanca, const QString &texto)
{
    balanca.processarString(texto);
    return {balanca.Peso(), balanca.PesoEstavel(), balanca.StringProcessada()};
}

// All strings go through the same scale, so each result depends on the strings before it.
std::vector<Publicado> processaTodas(TBalanca &balanca, const std::vector<QString> &textos)
{
    std::vector<Publicado> publicados;
    for (const QString &texto : textos)
        publicados.push_back(processa(balanca, texto));
    return publicados;
}


// ---- conventional weighing -------------------------------------------------------------------

struct CasoConvencional {
    const char *nome;
    QString texto;
    Publicado esperado;
};

class Convencional : public ::testing::TestWithParam<CasoConvencional> {
protected:
    // A member, so the format is in force before the test body creates its scale and goes back
    // after each case.
    ComFormatoDaEstacao formato;
};

// Every case follows a stable reading of 5 kg, the "previous weight".
TEST_P(Convencional, ReadsTheWeightFieldAndTheStabilisationCharacter)
{
    TBalanca balanca;
    configuraConvencional(balanca);
    // A first weight of 5 tells a fallback to the previous weight apart from a weight that was
    // read as 0.
    processa(balanca, QStringLiteral("E005000"));
    EXPECT_EQ(processa(balanca, GetParam().texto), GetParam().esperado);
}

// The weight has three implied decimals: 012345 is 12.345, and 12.345 loses its separator and
// gives the same. An unreadable field repeats the previous weight and the string still counts as
// accepted, so the accepted flag alone does not prove a new weight.
INSTANTIATE_TEST_SUITE_P(
    Balanca, Convencional,
    ::testing::Values(
        CasoConvencional{"Stable", "E012345", {12.345, true, true}},
        CasoConvencional{"Unstable", "M012345", {12.345, false, true}},
        CasoConvencional{"PointRemoved", "E12.345", {12.345, true, true}},
        CasoConvencional{"CommaRemoved", "E12,345", {12.345, true, true}},
        CasoConvencional{"SignGivesPreviousWeight", "E-01234", {5.0, true, true}},
        CasoConvencional{"LeadingBlankIgnored", "E 1234", {1.234, true, true}},
        CasoConvencional{"LineBreaksIgnored", "E01\r\n2345", {12.345, true, true}},
        CasoConvencional{"LetterGivesPreviousWeight", "E01A345", {5.0, true, true}},
        CasoConvencional{"BlankBetweenDigitsGivesPreviousWeight", "E12 345", {5.0, true, true}},
        CasoConvencional{"SecondPointNotADecimalCommaGivesPreviousWeight", "E1.2.34", {5.0, true, true}},
        CasoConvencional{"FieldBeyondTheEndGivesPreviousWeight", "E", {5.0, true, true}},
        CasoConvencional{"StabilisationCharacterIsCaseSensitive", "e012345", {12.345, false, true}}),
    [](const ::testing::TestParamInfo<CasoConvencional> &info) { return std::string(info.param.nome); });

TEST(BalancaFormato, WeightFieldFollowsTheProcessDecimalSeparator)
{
    ComFormatoDaEstacao pontoDecimal(QLatin1Char('.'));
    TBalanca balanca;
    configuraConvencional(balanca);
    // The first point is dropped; the second one is the decimal point of the conversion.
    const Publicado publicado = processa(balanca, QStringLiteral("E1.2.34"));
    // Dropping the first point leaves 12.34, and three decimals make it 12.34 / 1000 = 0.01234.
    // Under the comma format the same string is unreadable and gives the previous weight.
    EXPECT_DOUBLE_EQ(publicado.peso, 0.01234);
    EXPECT_TRUE(publicado.processada);
}

TEST(BalancaFormato, NumbersAndDigitsOnlyHelper)
{
    EXPECT_EQ(SomenteNumeros(QStringLiteral(" -12.3a4,5\r\n")), QStringLiteral("12345"));
    EXPECT_EQ(SomenteNumeros(QStringLiteral("abc")), QString());
    // Arabic-Indic digits are digits to Unicode, but only 0 to 9 are kept.
    EXPECT_EQ(SomenteNumeros(QString::fromUtf8("١٢3")), QStringLiteral("3"));
}

// ---- stability rules -------------------------------------------------------------------------

struct CasoEstabilidade {
    // Rule 1 goes by the stability character and rule 0 by repeated weights; other values select
    // neither. estaveis holds one flag for each string, in order.
    const char *nome;
    qint16 utilizaEstabilizacao;
    qint16 verificacoes;
    bool prt1;
    std::vector<QString> textos;
    std::vector<bool> estaveis;
};

class Estabilidade : public ::testing::TestWithParam<CasoEstabilidade> {
protected:
    ComFormatoDaEstacao formato;
};

TEST_P(Estabilidade, FollowsTheConfiguredRule)
{
    const CasoEstabilidade &caso = GetParam();
    TBalanca balanca;
    configuraConvencional(balanca);
    // Set after the common configuration so that it cannot overwrite the rule under test.
    balanca.setUtilizaEstabilizacaoBalanca(caso.utilizaEstabilizacao);
    balanca.setQuantidadeVerificacoesPeso(caso.verificacoes);
    balanca.setUtilizaProtocoloPrt1(caso.prt1);
    std::vector<bool> estaveis;
    for (const Publicado &p : processaTodas(balanca, caso.textos))
        estaveis.push_back(p.estavel);
    EXPECT_EQ(estaveis, caso.estaveis);
}

// With two checks the first reading has nothing to match, the second is one repeat and the third
// is two, so the third is stable. A changed weight starts again from there. An unreadable field
// gives the previous weight and therefore counts as a repeat. Zero checks turn the repeat rule
// off, and then only the Prt1 setting makes a reading stable.
INSTANTIATE_TEST_SUITE_P(
    Balanca, Estabilidade,
    ::testing::Values(
        CasoEstabilidade{"RepeatedReadingsStableOnThirdOfTwoChecks", 0, 2, false,
                         {"M010000", "M010000", "M010000", "M010000"}, {false, false, true, true}},
        CasoEstabilidade{"DifferentValueResetsTheCount", 0, 2, false,
                         {"M010000", "M010000", "M011000", "M011000", "M011000"}, {false, false, false, false, true}},
        CasoEstabilidade{"UnreadableFieldCountsAsEqualReading", 0, 1, false,
                         {"M010000", "M-10000"}, {false, true}},
        CasoEstabilidade{"NoRuleNeverStable", 0, 0, false, {"E010000", "E010000", "E010000"}, {false, false, false}},
        CasoEstabilidade{"NoRuleButPrt1AlwaysStable", 0, 0, true, {"M010000", "M020000"}, {true, true}},
        CasoEstabilidade{"OtherRuleValueNeverStable", 2, 0, false, {"E010000", "E010000"}, {false, false}},
        CasoEstabilidade{"OtherRuleValueWithPrt1Stable", 2, 0, true, {"M010000"}, {true}},
        CasoEstabilidade{"CharacterRuleIgnoresRepeats", 1, 1, false, {"M010000", "M010000", "E010000"}, {false, false, true}}),
    [](const ::testing::TestParamInfo<CasoEstabilidade> &info) { return std::string(info.param.nome); });

// Position 20 lies past the seven characters, so the character read there is empty and equals the
// empty setting; the M at the front plays no part.
TEST(BalancaEstabilidade, EmptyStableCharacterMatchesAPositionBeyondTheString)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    configuraConvencional(balanca);
    balanca.setCaracterPesoEstavel(QString());
    balanca.setPosicaoCaracterEstabilizacao(20);
    EXPECT_EQ(processa(balanca, QStringLiteral("M012345")), (Publicado{12.345, true, true}));
}

// Without settings even an empty string is accepted with weight 0, so acceptance does not show
// that a scale has been configured.
TEST(BalancaEstabilidade, UnconfiguredScaleKeepsZeroAndIsNeverStable)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    EXPECT_EQ(processaTodas(balanca, {"E012345", "000100", ""}),
              (std::vector<Publicado>{{0, false, true}, {0, false, true}, {0, false, true}}));
}

// ---- fixed string length ---------------------------------------------------------------------

TEST(BalancaTamanho, StringOfAnotherLengthRestoresThePublishedWeight)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    configuraConvencional(balanca);
    // Only strings of exactly 10 characters pass; 9 and 11 are rejected. The M in the rejected
    // strings does not clear the stable flag, which is kept along with the weight.
    balanca.setTamanhoBuffer(10);
    EXPECT_EQ(processa(balanca, QStringLiteral("E012345xyz")), (Publicado{12.345, true, true}));
    EXPECT_EQ(processa(balanca, QStringLiteral("M099999xy")), (Publicado{12.345, true, false}));
    EXPECT_EQ(processa(balanca, QStringLiteral("M099999xyzw")), (Publicado{12.345, true, false}));
}

// ---- Tru-Test --------------------------------------------------------------------------------

struct CasoTruTest {
    const char *nome;
    std::vector<QString> textos;
    std::vector<Publicado> publicados;
};

class TruTest : public ::testing::TestWithParam<CasoTruTest> {
protected:
    ComFormatoDaEstacao formato;
};

TEST_P(TruTest, PublishesAfterThreeEqualReadings)
{
    TBalanca balanca;
    // Protocol 2 reads the number between the brackets, so the positions of conventional weighing
    // are not set.
    balanca.setProtocoloCapturaPeso(2);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    EXPECT_EQ(processaTodas(balanca, GetParam().textos), GetParam().publicados);
}

// The stable flag follows each string at once, but the weight stays 0 and unaccepted until the
// third equal reading. In the change case 12.5 came only twice, so 13.0 needs three readings of
// its own. Text that is not a single bracketed number is rejected and marked unstable.
INSTANTIATE_TEST_SUITE_P(
    Balanca, TruTest,
    ::testing::Values(
        CasoTruTest{"StableOnThird", {"[12.5]", "[12.5]", "[12.5]"},
                    {{0, true, false}, {0, true, false}, {12.5, true, true}}},
        CasoTruTest{"LeadingUUnstable", {"[U12.5]", "[U12.5]", "[U12.5]"},
                    {{0, false, false}, {0, false, false}, {12.5, false, true}}},
        CasoTruTest{"LineBreaksAndSign", {"[-3.5]\r\n", "[-3.5]\r\n", "[-3.5]\r\n"},
                    {{0, true, false}, {0, true, false}, {-3.5, true, true}}},
        CasoTruTest{"LeadingBlankUnstable", {"[ 7]", "[ 7]", "[ 7]"},
                    {{0, false, false}, {0, false, false}, {7, false, true}}},
        CasoTruTest{"ChangeRestartsTheCount", {"[12.5]", "[12.5]", "[13.0]", "[13.0]", "[13.0]"},
                    {{0, true, false}, {0, true, false}, {0, true, false}, {0, true, false}, {13, true, true}}},
        CasoTruTest{"TwoStringsRunTogether", {"[12.5][12.5]"}, {{0, false, false}}},
        CasoTruTest{"StrayPoint", {"[1.2.5]"}, {{0, false, false}}},
        CasoTruTest{"UNotInFront", {"[12.U5]"}, {{0, false, false}}},
        CasoTruTest{"TwoUs", {"[UU12.5]"}, {{0, false, false}}}),
    [](const ::testing::TestParamInfo<CasoTruTest> &info) { return std::string(info.param.nome); });

// After a rejected string Peso() can go back to a weight older than the last one published, so
// callers must check StringProcessada() before they use it.
TEST(BalancaTruTest, RejectedStringRestoresTheWeightBeforeThePreviousString)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    balanca.setProtocoloCapturaPeso(2);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    processaTodas(balanca, {"[4]", "[4]", "[4]", "[4]", "[12.5]", "[12.5]", "[12.5]"});
    EXPECT_EQ(balanca.Peso(), 12.5);
    // Restore goes back to the weight held before the last string: 4 kg.
    EXPECT_EQ(processa(balanca, QStringLiteral("[12.5][12.5]")), (Publicado{4, true, false}));
}

// ---- sequence mode ---------------------------------------------------------------------------

TEST(BalancaSequencia, NewWeighingNumberPublishesStableZeroFirst)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    configuraConvencional(balanca);
    balanca.setFormaEnvioPeso(1);
    balanca.setPosicaoInicioIndicadorPesagem(1);
    // A new number publishes 0 whatever weight its string carries: the first 0042 string holds
    // 12.345 but gives 0, and the second one publishes it. That stable zero separates one weighing
    // from the next.
    EXPECT_EQ(processaTodas(balanca, {"0041 000000", "0042 012345", "0042 012345", "0042 012345"}),
              (std::vector<Publicado>{{0, true, true}, {0, true, true}, {12.345, true, true}, {12.345, true, true}}));
    // Both values are worked out from the string: four digits and the blank make 5, so the weight
    // starts at position 1 + 5 = 6.
    EXPECT_EQ(balanca.TamanhoIndicadorPesagem(), 5);
    EXPECT_EQ(balanca.PosicaoInicioPeso(), 6);
}

TEST(BalancaSequencia, UnreadableNumberKeepsTheCurrentWeighing)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    configuraConvencional(balanca);
    balanca.setFormaEnvioPeso(1);
    balanca.setPosicaoInicioIndicadorPesagem(1);
    // The first string opens weighing 0007 and the second reads its weight, so the checks below
    // start inside a running weighing.
    processaTodas(balanca, {"0007 001000", "0007 001000"});
    // A sign in the number counts as the same weighing.
    EXPECT_EQ(processa(balanca, QStringLiteral("-007 002000")), (Publicado{2.0, true, true}));
    // So does a number without a blank after it; the weight field then starts at the number.
    EXPECT_EQ(processa(balanca, QStringLiteral("0008")), (Publicado{0.008, true, true}));
    // With length 0 the weight field starts at position 1, which is why the digits 0008 were read
    // as 0.008.
    EXPECT_EQ(balanca.TamanhoIndicadorPesagem(), 0);
}

// ---- robustness ------------------------------------------------------------------------------

TEST(BalancaRobustez, OutOfRangeDecimalsRestoreInsteadOfPublishingInfinity)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    configuraConvencional(balanca);
    processa(balanca, QStringLiteral("E001000"));
    // Scaling 12345 by -400 decimals would give about 1.2e404, past the largest double of about
    // 1.8e308, so the 1 kg from before is restored.
    balanca.setCasasDecimaisPeso(-400);
    EXPECT_EQ(processa(balanca, QStringLiteral("E012345")), (Publicado{1.0, true, false}));
}

TEST(BalancaRobustez, NonPositivePositionsDoNotReadOutsideTheString)
{
    ComFormatoDaEstacao formato;
    TBalanca balanca;
    configuraConvencional(balanca);
    balanca.setPosicaoCaracterEstabilizacao(0);
    balanca.setPosicaoInicioPeso(-5);
    // The three characters are counted from the first one, not from position -5, so 123 is read
    // and gives 0.123.
    balanca.setTamanhoPeso(3);
    // No character at position 0; a field from before the start counts from the first character.
    EXPECT_EQ(processa(balanca, QStringLiteral("123456")), (Publicado{0.123, false, true}));
}

// ---- stream assembly -------------------------------------------------------------------------

class MontagemString : public ::testing::Test {
protected:
    // Feeds a chunk and returns the result, starting from a marker that shows "left untouched".
    QString alimenta(const QString &bloco)
    {
        // Three outcomes must stay apart: the marker remains while too few characters are
        // buffered, an empty result means there were enough but no complete string, and anything
        // else is the string.
        QString resultado = marcador;
        balanca.geraStringLeitura(bloco, resultado);
        return resultado;
    }

    const QString marcador = QStringLiteral("<untouched>");
    const QString STX = QString(QChar(2));
    TBalanca balanca;
};

TEST_F(MontagemString, CutsTheStringAfterTheStartCharacter)
{
    balanca.setCaracterInicioString(2);
    // With no length set a string is 25 characters, so 25 of these 30 come out, without the STX
    // and what stood before it.
    const QString depois = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ(alimenta(QStringLiteral("ab")), marcador);
    EXPECT_EQ(alimenta(STX + depois), depois.left(25));
    // Five characters stay: 19 more are still too few, the 20th completes a string without STX.
    EXPECT_EQ(alimenta(QString(19, QLatin1Char('x'))), marcador);
    EXPECT_EQ(alimenta(QStringLiteral("x")), QString());
}

TEST_F(MontagemString, IncompleteStringDropsWhatPrecedesTheStart)
{
    balanca.setTamanhoBuffer(5);
    balanca.setCaracterInicioString(2);
    // Seven characters reach the length of 5, but only two follow the start, so the result is
    // empty and the buffer shrinks to STX and "ab".
    EXPECT_EQ(alimenta(QStringLiteral("xxxx") + STX + QStringLiteral("ab")), QString());
    EXPECT_EQ(alimenta(QStringLiteral("c")), marcador);   // STX + "abc": four characters
    EXPECT_EQ(alimenta(QStringLiteral("de")), QStringLiteral("abcde"));
}

TEST_F(MontagemString, BufferWithoutStartIsCutToItsLast200Characters)
{
    balanca.setTamanhoBuffer(210);
    balanca.setCaracterInicioString(2);
    // The buffer is cut from 250 to 200 characters; 9 more make 209, one short of the 210 needed,
    // and the next one completes them.
    EXPECT_EQ(alimenta(QString(250, QLatin1Char('x'))), QString());
    EXPECT_EQ(alimenta(QString(9, QLatin1Char('x'))), marcador);
    EXPECT_EQ(alimenta(QStringLiteral("x")), QString());
}

TEST_F(MontagemString, DefaultLengthCutsTo200Too)
{
    balanca.setCaracterInicioString(2);
    EXPECT_EQ(alimenta(QString(250, QLatin1Char('y'))), QString());
    // The 200 kept characters precede the start and are dropped once it arrives.
    EXPECT_EQ(alimenta(STX + QString(24, QLatin1Char('z'))), QString());
    // STX and 24 characters are held, so this one makes the 25 that a string needs.
    EXPECT_EQ(alimenta(QStringLiteral("!")), QString(24, QLatin1Char('z')) + QLatin1Char('!'));
}

TEST_F(MontagemString, StartCodeOutsideTheCharacterRangeNeverMatches)
{
    // Cut to 16 bits, 0x10002 would be 2, the STX code; the test fails if the code is narrowed
    // before it is compared.
    balanca.setCaracterInicioString(0x10002);
    EXPECT_EQ(alimenta(STX + QString(30, QLatin1Char('a'))), QString());
}

} // namespace
