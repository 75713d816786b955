/*
 * Checks how a box number is built from a sequence value, a company's number pattern and the
 * factory code of a production line. A typical test writes the parameter row, creates a line, sets
 * the sequence and compares the text returned. Parameters and sequence live in the database and
 * outlast a single call, so they must be set before the number is asked for. One form of the call
 * takes just the line; the other also takes a database name and hands back the factory code.
 */
#include "labels/GeraNumeroCaixa.h"

#include "db/Query.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"

namespace {

// Box numbers of a line of a company of its own, with the sequence set to a known value.
class GeraNumeroCaixaTest : public ErpDatabaseTest {
protected:
    // The SQL texts in this fixture repeat 61 as a literal, so the two must change together.
    static constexpr int empresa = 61;

    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        database().execute("insert into xerma_fis.empresa (codigo_empresa, razao_social) values (61, 'Frigorifico Numeros')");
    }

    void SetUp() override { database().execute("delete from xerma_pcp.parametro_numero_etiqueta where codigo_empresa = 61"); }

    static Variant textoOuNulo(const QString &texto)
    {
        return texto.isNull() ? Variant(Variant::null) : Variant(texto);
    }

    static double linha(const QString &codigoFabrica)
    {
        ErpBuilders::Linha dados;
        dados.empresa = empresa;
        const double id = ErpBuilders::criaLinha(dados);
        Query q("Data_Base", "update xerma_pcp.linha_producao set codigo_fabrica = :codigo where id_linha_producao = :id");
        q.bind("codigo", textoOuNulo(codigoFabrica));
        q.bind("id", id);
        q.exec();
        return id;
    }

    static void parametros(const QString &formato, int imprimeEmpresa)
    {
        Query q("Data_Base", "insert into xerma_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, "
                             "imprime_empresa) values (61, :formato, :imprime)");
        q.bind("formato", textoOuNulo(formato));
        q.bind("imprime", imprimeEmpresa);
        q.exec();
    }

    static void proximoValor(qint64 valor)
    {
        // With false as the third argument, the next value drawn is valor itself, not valor + 1.
        database().execute(QStringLiteral("select setval('xerma_pcp.sq_numero_caixa', %1, false)").arg(valor));
    }
};

TEST_F(GeraNumeroCaixaTest, NumberFollowsTheCompanyPatternAndFactoryCode)
{
    struct Caso {
        const char *nome;
        bool temParametros;
        QString formato;
        int imprimeEmpresa;
        QString codigoFabrica;
        qint64 sequencia;
        QString esperado;
    };
    // By default 4711 is padded to eight digits, and a factory code adds three more: 7 turns
    // 00004711 into 00004711007.
    const Caso casos[] = {
        {"no pattern, no factory code", true, QString(), 0, QString(), 4711, "00004711"},
        {"factory code appended", true, QString(), 1, "7", 4711, "00004711007"},
        {"own pattern", true, "'CX'000000", 0, "7", 4711, "CX004711"},
        {"own pattern and factory code", true, "000000", 1, "12", 4711, "004711012"},
        {"pattern is a minimum width", true, QString(), 0, QString(), 123456789, "123456789"},
        {"factory code needed but empty", true, QString(), 1, QString(), 4711, ""},
        {"factory code needed but not a number", true, QString(), 1, "F7", 4711, ""},
        {"company without parameters", false, QString(), 0, "7", 4711, "00004711"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // gtest runs this once per test, not per case, so it is repeated here; otherwise the last
        // case would still find the parameter row of the one before it.
        SetUp();
        if (caso.temParametros)
            parametros(caso.formato, caso.imprimeEmpresa);
        const double id = linha(caso.codigoFabrica);
        proximoValor(caso.sequencia);
        EXPECT_EQ(GeraNumeroCaixa(id), caso.esperado);
    }
}

TEST_F(GeraNumeroCaixaTest, SequenceValueIsConsumedEvenWhenNoNumberComesOut)
{
    parametros(QString(), 1);
    const double semFabrica = linha(QString());
    proximoValor(500);
    EXPECT_EQ(GeraNumeroCaixa(semFabrica), "");
    // The failed call used up 500, so this one draws 501 and appends 3 as 003.
    EXPECT_EQ(GeraNumeroCaixa(linha("3")), "00000501003");
}

TEST_F(GeraNumeroCaixaTest, LabelThreadKeepsTheFactoryCodeOfTheLine)
{
    parametros(QString(), 0);
    proximoValor(10);
    // The starting text proves that the argument is overwritten, even though this pattern keeps
    // the factory code out of the number.
    QString codigoFabrica = "anterior";
    EXPECT_EQ(GeraNumeroCaixa("Data_Base", linha("42"), codigoFabrica), "00000010");
    EXPECT_EQ(codigoFabrica, "42");

    codigoFabrica = "anterior";
    EXPECT_EQ(GeraNumeroCaixa("Data_Base", linha(QString()), codigoFabrica), "00000011");
    EXPECT_EQ(codigoFabrica, "") << "a null factory code reads as empty text";
}

TEST_F(GeraNumeroCaixaTest, UnknownDatabaseGivesAnEmptyNumberAndKeepsTheFactoryCode)
{
    QString codigoFabrica = "9";
    EXPECT_EQ(GeraNumeroCaixa("Banco_Inexistente", linha("5"), codigoFabrica), "");
    EXPECT_EQ(codigoFabrica, "9");
}

} // namespace
