/*
 * Runs LeituraEsteira::ler against a recorded worker context, with texts put straight into the
 * hand-over fields, and checks the reading it returns together with the error in caixa and the
 * line in linha. An empty conveyor name takes a serial reader code and adds the weight from a
 * weighing window; "Aplipack" and "Torfresma" take a text from a network field of their own. Lines
 * and pre-labels come from the test database, whose rows outlast a test, so changes to them are
 * put back. Waits that a test must interrupt run on a second thread.
 */
#include "core/FormatSettings.h"
#include "peripherals/TBalanca.h"
#include "lines/HandOverFields.h"
#include "lines/LeituraEsteira.h"
#include "lines/LinhaChecks.h"
#include "production/MensagensErro.h"
#include "production/ValoresCaixa.h"
#include "support/BalancaDeTeste.h"
#include "support/ErpTestDatabase.h"
#include "support/FormatSettingsGuard.h"

#include <gtest/gtest.h>

#include <QMutex>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The worker side of the reading with a real scale string object and real hand-over fields. It
// records what the reading asked of the worker (weighing windows opened, buffers emptied), which
// is what these tests look at; the worker itself is driven in TThreadLeitura_test.
class ContextoGravado : public ContextoLeituraEsteira {
public:
    ContextoGravado()
    {
        // With this setup the scale string "E012345" weighs 12,345 kg, the value the tests expect
        // as 12345g.
        configuraConvencional(balanca);
    }

    HandOverFields &campos() override { return campos_; }
    const PedidoParada &parada() const override { return *parada_; }
    // Stops the reading in progress; the next reading gets a request of its own, as a new worker would.
    void paraLeitura() { campos_.requestStop(*parada_); }
    // Destroys the previous request, so call it only when no reading is running: one on another
    // thread could still be using the reference it got from parada().
    void novaParada() { parada_ = std::make_unique<PedidoParada>(); }
    QString controleValor() const override { return controle_; }
    void setControleValor(const QString &texto) override { controle_ = texto; }
    // Only openings are counted; closing the window just lowers the flag, so a test can check both
    // that a window was opened and that it was closed again.
    void setPesagemAtiva(bool ativa) override
    {
        pesagemAtiva = ativa;
        if (ativa)
            ++janelasAbertas;
    }
    // The hook runs on the reading's own thread, inside ler, so a weight or a stop it sets is in
    // place before the reading goes on.
    void sincronizar() override
    {
        if (aoAbrirJanela)
            aoAbrirJanela();
    }
    bool balancaDeRede() const override { return rede; }
    // Outside a window nothing is weighed or counted, so pesosLidos holds just the strings that
    // reached the scale object. The hook runs after the count and before the weight is returned; a
    // text it puts in the field is therefore there for the reading's next look.
    QString leituraGenerica(const QString &stringBalanca) override
    {
        if (!pesagemAtiva)
            return {};
        balanca.processarString(Variant(stringBalanca));
        ++pesosLidos;
        if (aoLerPeso)
            aoLerPeso(pesosLidos);
        return FormatSettings::current().formatNumber(balanca.Peso());
    }
    // Each chunk of the network stand-in is one whole scale string.
    QString stringBalancaRede(const QString &bloco) override { return bloco; }
    void limpaBuffersEntrada() override { ++limpezas; }

    HandOverFields campos_;
    std::unique_ptr<PedidoParada> parada_ = std::make_unique<PedidoParada>();
    QString controle_;
    TBalanca balanca;
    bool rede = false;
    bool pesagemAtiva = false;
    int janelasAbertas = 0;
    int pesosLidos = 0;
    int limpezas = 0;
    // Both hooks are optional and are tested before the call, because calling an empty
    // std::function throws. Once set, a hook stays for the later readings of the same test.
    std::function<void()> aoAbrirJanela;
    std::function<void(int)> aoLerPeso;
};

class LeituraEsteiraTest : public ErpDatabaseTest {
protected:
    // This static function hides the base's, which must be called first: the update below already
    // needs the database.
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        // A short weighing window on the serial line keeps the tests quick.
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set timeout_pesagem = 600 where id_linha_producao = 4"));
    }

    // A weighing window long enough for the weights a test sends into it on a loaded machine: the
    // window runs its whole time, and a reading thread held past its end reads nothing.
    static constexpr int janelaComFolga = 4000;
    static void janelaDePesagem(int ms)
    {
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set timeout_pesagem = %1 where id_linha_producao = 4").arg(ms));
    }
    // The row outlives the test, so the short window is put back even when a check has failed.
    void TearDown() override { janelaDePesagem(600); }

    // Each call builds a new LeituraEsteira, so what one call leaves for the next is in contexto,
    // caixa or linha. A test that needs the same object for several boxes has to create its own.
    QString ler(const QString &esteira)
    {
        return LeituraEsteira(contexto).ler(esteira, caixa, linha);
    }

    // Reads on a thread of its own, as the worker does, so that the test can stop the wait.
    std::future<QString> lerEmSegundoPlano(const QString &esteira)
    {
        // The async policy is needed: a deferred reading would not start until get(), and wait_for
        // would not report a timeout. The name is captured by copy because the caller's string may
        // be gone before the thread uses it. The reading writes caixa and linha, so look at them
        // only after get(). A future from std::async also waits in its destructor, so each wait
        // must be ended by a text or a stop.
        return std::async(std::launch::async, [this, esteira] { return ler(esteira); });
    }

    ContextoGravado contexto;
    ValoresCaixa caixa;
    EstadoLinhaCaixa linha;
};

// Returned in place of a reader code of the wrong length; the code itself is then found only in
// vERRO.
const QString leituraZerada = QString(29, QLatin1Char('0')) + QLatin1Char('g');

TEST(CompletaZeros, FillsToTheWidthAndLeavesLongerTexts)
{
    EXPECT_EQ(CompletaZeros(QStringLiteral("123"), 9), QStringLiteral("000000123"));
    EXPECT_EQ(CompletaZeros(QString(), 3), QStringLiteral("000"));
    // The width is a minimum, not a cut: 11 digits asked to fit 10 come back as 11.
    EXPECT_EQ(CompletaZeros(QStringLiteral("12345678901"), 10), QStringLiteral("12345678901"));
}

TEST_F(LeituraEsteiraTest, ReaderCodeOfTheWrongLengthGivesError0019WithoutWeighing)
{
    // A whole code has 25 characters, so these are one short and one over. The blanks and the line
    // end added below must be gone before the length is counted: the 24 digits arrive as 27
    // characters.
    for (const QString &codigo : {QString(24, QLatin1Char('1')), QString(26, QLatin1Char('1'))}) {
        SCOPED_TRACE(codigo.size());
        contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("  ") + codigo + QStringLiteral("\r"));
        EXPECT_EQ(ler(QString()), leituraZerada);
        EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0019 + QStringLiteral(": ") + codigo);
        contexto.campos_.clear(HandOverFields::RetornoComPortLeitor);
    }
    EXPECT_EQ(contexto.janelasAbertas, 0);
    // One emptying of the input buffers for each refused code.
    EXPECT_EQ(contexto.limpezas, 2);
}

TEST_F(LeituraEsteiraTest, ReaderCodesThatNameNoBox)
{
    struct Caso {
        const char *codigo;
        QString erro;
        int linhaDepois;
    };
    // The pre-label number is the ten characters after the first nine. If it is zero or not a
    // number, the reading stops with ERROR_0001 and leaves the line alone; if it can be looked up
    // but is not found, the line becomes 0. The no-break space counts as the second kind: the nine
    // digits before it still make a number.
    const Caso casos[] = {
        {"0000000020000000000R1012%", MensagensErro::ERROR_0001, 4},   // no pre-label number
        {"0000000029999999999R1012%", MensagensErro::ERROR_0004, 0},   // no such pre-label
        {"000000002ABCDEFGHIJR1012%", MensagensErro::ERROR_0001, 4},   // letters for the number
        {"000000002999999999\xa0" "R1012%", MensagensErro::ERROR_0004, 0},   // a number ending in a no-break space
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.codigo);
        // Set again for each case, since a failed lookup leaves 0 here and the next case could not
        // show that the line was kept.
        linha.vLinhaProducao = 4;
        contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QString::fromLatin1(caso.codigo));
        EXPECT_EQ(ler(QString()), QString::fromLatin1(caso.codigo));
        EXPECT_EQ(caixa.vERRO, caso.erro);
        EXPECT_EQ(linha.vLinhaProducao, caso.linhaDepois);
    }
    EXPECT_EQ(contexto.janelasAbertas, 0);
}

TEST_F(LeituraEsteiraTest, WeighingWindowKeepsTheLastWeightRead)
{
    // The scale sends 10,000 kg as the window opens and 12,345 kg after the first reading.
    contexto.aoAbrirJanela = [this] { contexto.campos_.set(HandOverFields::RetornoComPortBalanca, QStringLiteral("E010000")); };
    // Sends the second weight once only. Without the check each reading would put another weight
    // in the field, and the count would not stop at 2.
    contexto.aoLerPeso = [this](int lidos) {
        if (lidos == 1)
            contexto.campos_.set(HandOverFields::RetornoComPortBalanca, QStringLiteral(" E012345 "));
    };
    contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004001R1012%"));
    janelaDePesagem(janelaComFolga);

    // The first weight, 10,000 kg, is dropped for the later one: 12,345 kg is appended to the code
    // as 12345g.
    EXPECT_EQ(ler(QString()), QStringLiteral("0000000020000004001R1012%12345g"));
    EXPECT_EQ(caixa.vERRO, QString());
    EXPECT_EQ(contexto.pesosLidos, 2);
    EXPECT_FALSE(contexto.pesagemAtiva);
    EXPECT_EQ(linha.vLinhaProducao, 4);
    // The limit is the timeout_pesagem just written to the line's row.
    EXPECT_EQ(linha.vLimite, janelaComFolga);
    EXPECT_EQ(linha.vImprimiEtiquetaErro, 1);
}

TEST_F(LeituraEsteiraTest, WeighingWindowWithoutAWeightGivesError0002)
{
    // The scale field stays empty, so the window runs out its 600 ms and the code comes back
    // without a weight.
    contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004002R1012%"));
    EXPECT_EQ(ler(QString()), QStringLiteral("0000000020000004002R1012%"));
    EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0002);
    EXPECT_EQ(contexto.janelasAbertas, 1);
}

TEST_F(LeituraEsteiraTest, StopDuringTheWeighingWindowStillWeighsOrLogsTheBox)
{
    struct Caso {
        const char *peso;   // what the scale sends after the stop; empty: nothing
        QString leitura;
        QString erro;
    };
    const Caso casos[] = {
        {"", QStringLiteral("0000000020000004004R1012%"), MensagensErro::ERROR_0002},
        {"E012345", QStringLiteral("0000000020000004004R1012%12345g"), QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.peso);
        // The case before has stopped its request; a reading that started with it would end before
        // taking the code.
        contexto.novaParada();
        // The stop comes when the code has already been taken and the window is opening. From
        // there the box is finished as if there had been no stop, with its weight or with
        // ERROR_0002, so that it is not lost.
        contexto.aoAbrirJanela = [this, &caso] {
            contexto.paraLeitura();
            if (*caso.peso)
                contexto.campos_.set(HandOverFields::RetornoComPortBalanca, QString::fromLatin1(caso.peso));
        };
        contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004004R1012%"));
        // The silent case has to sit the whole window out and gets the short one; the other needs
        // time for its weight to be read.
        janelaDePesagem(*caso.peso ? janelaComFolga : 600);
        EXPECT_EQ(ler(QString()), caso.leitura);
        EXPECT_EQ(caixa.vERRO, caso.erro);
        contexto.campos_.clear(HandOverFields::RetornoComPortBalanca);
    }
}

TEST_F(LeituraEsteiraTest, WeighingWindowWithoutTimeTakesNoStaleWeight)
{
    // Goes into the SQL unquoted, so the second case stores a real null. Both mean a window
    // without time.
    for (const char *tempo : {"0", "null"}) {
        SCOPED_TRACE(tempo);
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set timeout_pesagem = %1 where id_linha_producao = 4")
                               .arg(QLatin1String(tempo)));
        // This weight is there before the box is read. pesosLidos staying at 0 shows that it was
        // not even looked at, rather than read and dropped.
        contexto.campos_.set(HandOverFields::RetornoComPortBalanca, QStringLiteral("E012345"));
        contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004005R1012%"));
        const QString leitura = ler(QString());
        EXPECT_EQ(leitura, QStringLiteral("0000000020000004005R1012%"));
        EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0002);
        EXPECT_EQ(contexto.pesosLidos, 0);
    }
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set timeout_pesagem = 600 where id_linha_producao = 4"));
}

// The network scale's text stays where it is after a window: a scale that sends nothing for
// the next box gives no weight, not the previous box's again.
TEST_F(LeituraEsteiraTest, ANetworkScaleThatWentSilentGivesNoWeight)
{
    contexto.rede = true;
    LeituraEsteira leitura(contexto);   // the worker keeps one for all its boxes
    // Set before the window opens and still taken, because no box has been weighed with this chunk
    // yet.
    contexto.campos_.set(HandOverFields::RetornossClientBalanca, QStringLiteral("E012345"));
    contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004006R1012%"));
    janelaDePesagem(janelaComFolga);
    EXPECT_EQ(leitura.ler(QString(), caixa, linha), QStringLiteral("0000000020000004006R1012%12345g"));
    EXPECT_EQ(caixa.vERRO, QString());

    // Only the box values start afresh. The field still holds "E012345" from the box before, and
    // the same leitura must not use it twice.
    caixa = ValoresCaixa();
    contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004007R1012%"));
    janelaDePesagem(600);
    EXPECT_EQ(leitura.ler(QString(), caixa, linha), QStringLiteral("0000000020000004007R1012%"));
    EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0002);

    // A new chunk weighs the next box.
    caixa = ValoresCaixa();
    contexto.aoAbrirJanela = [this] { contexto.campos_.set(HandOverFields::RetornossClientBalanca, QStringLiteral("E010500")); };
    contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004008R1012%"));
    janelaDePesagem(janelaComFolga);
    EXPECT_EQ(leitura.ler(QString(), caixa, linha), QStringLiteral("0000000020000004008R1012%10500g"));
}

TEST_F(LeituraEsteiraTest, InactiveLineGivesError0014)
{
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set ativa = 0 where id_linha_producao = 4"));
    contexto.campos_.set(HandOverFields::RetornoComPortLeitor, QStringLiteral("0000000020000004003R1012%"));
    const QString leitura = ler(QString());
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set ativa = 1 where id_linha_producao = 4"));
    EXPECT_EQ(leitura, QStringLiteral("0000000020000004003R1012%"));
    EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0014);
    EXPECT_EQ(contexto.janelasAbertas, 0);
}

TEST_F(LeituraEsteiraTest, AplipackMessageBecomesABoxReading)
{
    // The message writes its weight with a point whatever the station's settings are. With a comma
    // as decimal separator, "12.34" must still become 12340 g.
    FormatSettings virgula = FormatSettings::current();
    virgula.decimalSeparator = QLatin1Char(',');
    QString leitura;
    {
        FormatSettingsGuard comVirgula(virgula);
        // Pre-label 2001 has the code A002001; product 4, 12 pieces, 12.34 kg.
        contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QStringLiteral("00A002001 000004012 12.34"));
        leitura = ler(QStringLiteral("Aplipack"));
    }

    EXPECT_EQ(caixa.vERRO, QString());
    // Product 4 fills the first nine digits and pre-label 2001 the next ten; 12.34 kg ends the
    // reading as 12340g, the same form that a weighed reader code has.
    EXPECT_EQ(leitura, QStringLiteral("0000000040000002001R1012%12340g"));
    EXPECT_EQ(linha.vLinhaProducao, 2);
    EXPECT_EQ(contexto.controle_, QStringLiteral("00A002001 000004012 12.34"));
}

TEST_F(LeituraEsteiraTest, AplipackUnknownCodeGivesError0004AndKeepsTheText)
{
    // Starts at 2 so that the 0 checked below must come from the failed lookup.
    linha.vLinhaProducao = 2;
    contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QStringLiteral("00Z999999 000004012 01.00"));
    EXPECT_EQ(ler(QStringLiteral("Aplipack")), QStringLiteral("00Z999999 000004012 01.00"));
    EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0004);
    EXPECT_EQ(linha.vLinhaProducao, 0);
}

TEST_F(LeituraEsteiraTest, AplipackFieldsThatAreNotNumbersAreRefusedWithTheText)
{
    struct Caso {
        const char *mensagem;
        QString erro;
    };
    // When both the product and the weight are missing, the weight's error is the one reported.
    const Caso casos[] = {
        {"00A002001 00000X012 12.34", MensagensErro::ERROR_0001},   // product code
        {"00A002001 000004012 1X.34", MensagensErro::ERROR_0002},   // weight
        {"00A002001", MensagensErro::ERROR_0002},                   // neither
    };
    for (const Caso &caso : casos) {
        contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QString::fromLatin1(caso.mensagem));
        EXPECT_EQ(ler(QStringLiteral("Aplipack")), QString::fromLatin1(caso.mensagem));
        EXPECT_EQ(caixa.vERRO, caso.erro) << caso.mensagem;
    }
}

TEST_F(LeituraEsteiraTest, AplipackZeroWeightGivesError0002)
{
    // A weight that is a number but comes to zero is refused like an unreadable one, with or
    // without a decimal point.
    for (const char *mensagem : {"00A002001 000004012 00.00", "00A002001 000004012 0.000", "00A002001 000004012 00000"}) {
        contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QString::fromLatin1(mensagem));
        EXPECT_EQ(ler(QStringLiteral("Aplipack")), QString::fromLatin1(mensagem));
        EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0002) << mensagem;
    }
}

TEST_F(LeituraEsteiraTest, AplipackNoLeidoCountsOnceUntilAnotherTextCame)
{
    contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QStringLiteral("NO LEIDO"));
    EXPECT_EQ(ler(QStringLiteral("Aplipack")), QStringLiteral("NO LEIDO"));
    EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0023);

    // The same text again is not taken: the wait goes on until the stop.
    contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QStringLiteral("NO LEIDO"));
    // ler builds a new LeituraEsteira here, so the last text must be remembered outside that
    // object. A reading still unfinished after 300 ms counts as waiting.
    std::future<QString> espera = lerEmSegundoPlano(QStringLiteral("Aplipack"));
    EXPECT_EQ(espera.wait_for(300ms), std::future_status::timeout);
    // Must come before get(), which would otherwise block for good: no other text is on its way.
    contexto.paraLeitura();
    EXPECT_EQ(espera.get(), QString());
    contexto.novaParada();

    // After another text, "NO LEIDO" counts again.
    contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QStringLiteral("00Z999999 000004012 01.00"));
    // This text is refused for its unknown code, yet it is enough to make the next "NO LEIDO" a
    // new one.
    EXPECT_FALSE(ler(QStringLiteral("Aplipack")).isEmpty());
    contexto.campos_.set(HandOverFields::RetornossClientAutomatizacao, QStringLiteral("NO LEIDO"));
    EXPECT_EQ(ler(QStringLiteral("Aplipack")), QStringLiteral("NO LEIDO"));
    EXPECT_EQ(caixa.vERRO, MensagensErro::ERROR_0023);
}

TEST_F(LeituraEsteiraTest, TorfresmaSameTextTwiceCountsOnce)
{
    const QString texto = QStringLiteral("0000000010000003001R1012%10250g");
    contexto.campos_.set(HandOverFields::RetornossServerAutomatizacao, texto);
    // The text already is a whole reading with its weight and is returned unchanged.
    EXPECT_EQ(ler(QStringLiteral("Torfresma")), texto);
    EXPECT_EQ(caixa.vERRO, QString());

    contexto.campos_.set(HandOverFields::RetornossServerAutomatizacao, texto);
    std::future<QString> espera = lerEmSegundoPlano(QStringLiteral("Torfresma"));
    EXPECT_EQ(espera.wait_for(300ms), std::future_status::timeout);
    const QString outro = QStringLiteral("0000000010000003002R1012%10100g");
    // Set from the test's thread while the reading waits on the other. This wait is ended by a new
    // text and needs no stop.
    contexto.campos_.set(HandOverFields::RetornossServerAutomatizacao, outro);
    EXPECT_EQ(espera.get(), outro);
}

// A text of control characters alone (a keep-alive byte, say) is no box reading.
TEST_F(LeituraEsteiraTest, TorfresmaControlCharactersAloneAreNoReading)
{
    contexto.campos_.set(HandOverFields::RetornossServerAutomatizacao, QStringLiteral("\x02\x03\x06"));
    std::future<QString> espera = lerEmSegundoPlano(QStringLiteral("Torfresma"));
    EXPECT_EQ(espera.wait_for(300ms), std::future_status::timeout);
    const QString texto = QStringLiteral("0000000010000003001R1012%10250g");
    contexto.campos_.set(HandOverFields::RetornossServerAutomatizacao, texto);
    EXPECT_EQ(espera.get(), texto);
}

TEST_F(LeituraEsteiraTest, StopEndsEveryWaitWithAnEmptyReading)
{
    for (const QString &esteira : {QString(), QStringLiteral("Aplipack"), QStringLiteral("Torfresma"), QStringLiteral("Asuan")}) {
        SCOPED_TRACE(esteira.toStdString());
        std::future<QString> espera = lerEmSegundoPlano(esteira);
        // The stop may arrive before the thread has begun to wait or after; both must give an
        // empty reading and no error.
        contexto.paraLeitura();
        EXPECT_EQ(espera.get(), QString());
        EXPECT_EQ(caixa.vERRO, QString());
        // Only after get(), when the reading no longer uses the old request.
        contexto.novaParada();
    }
}

} // namespace
