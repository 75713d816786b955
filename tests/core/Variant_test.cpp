/*
 * Checks the value type that carries one of several kinds of data and converts between them on
 * request. Its constructor fixes the kind, and each conversion either returns a result, a neutral
 * value for empty and null, or throws VariantConversionError. Text conversions depend on the
 * process-wide format settings, which the fixture sets for each test.
 */
#include "core/Variant.h"

#include "support/FormatSettingsGuard.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test here runs with the stations' settings: decimal comma, "dd/mm/yyyy".
class VariantTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so default settings are in force before the
    // body runs, whatever ran earlier.
    FormatSettingsGuard guard_{FormatSettings{}};
};

// The text literal "7" has to arrive as Text: in C++ a char pointer converts to bool by itself, so
// without a better overload it would become Boolean.
TEST_F(VariantTest, KindsFollowTheConstructor)
{
    struct Case {
        Variant value;
        Variant::Type type;
    };
    const Case cases[] = {
        {Variant(), Variant::Type::Empty},
        {Variant(Variant::null), Variant::Type::Null},
        {Variant(true), Variant::Type::Boolean},
        {Variant(7), Variant::Type::Integer},
        {Variant(qint64(7)), Variant::Type::Int64},
        {Variant(7.0), Variant::Type::Real},
        {Variant(DateTime(45373)), Variant::Type::DateTime},
        {Variant(QStringLiteral("7")), Variant::Type::Text},
        {Variant("7"), Variant::Type::Text},
        {Variant(QByteArray("7")), Variant::Type::Bytes},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value.type(), c.type) << int(c.type);
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant(Variant::null).isNull());
    // A null QString still makes a Text value; emptiness here is about the kind, not the content.
    EXPECT_FALSE(Variant(QString()).isEmptyOrNull());
}

TEST_F(VariantTest, EmptyAndNullConvertToNeutralValues)
{
    for (const Variant &value : {Variant(), Variant(Variant::null)}) {
        EXPECT_EQ(value.toDouble(), 0.0);
        EXPECT_EQ(value.toInt(), 0);
        EXPECT_EQ(value.toString(), QString());
        EXPECT_EQ(value.toDateTime(), DateTime(0));
        EXPECT_FALSE(value.toBool());
    }
}

// Reals are written without thousand marks and without needless decimals, so 4711.0 gives "4711".
TEST_F(VariantTest, NumbersToText)
{
    EXPECT_EQ(Variant(12.5).toString(), QStringLiteral("12,5"));
    EXPECT_EQ(Variant(4711.0).toString(), QStringLiteral("4711"));
    EXPECT_EQ(Variant(-42).toString(), QStringLiteral("-42"));
    EXPECT_EQ(Variant(qint64(12345678901)).toString(), QStringLiteral("12345678901"));
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
}

// Text for an integer is first read as a real and then rounded, so "12,5" gives 13. Surrounding
// blanks are accepted, but a dot is not a decimal mark under these settings and "12.5" throws.
TEST_F(VariantTest, TextToNumbers)
{
    EXPECT_EQ(Variant("12,5").toDouble(), 12.5);
    EXPECT_EQ(Variant(" 4711 ").toInt(), 4711);
    EXPECT_EQ(Variant("12,5").toInt(), 13);     // half away from zero
    EXPECT_EQ(Variant("-12,5").toInt(), -13);
    EXPECT_THROW(Variant("12.5").toDouble(), VariantConversionError);
    EXPECT_THROW(Variant("abc").toInt(), VariantConversionError);
    EXPECT_THROW(Variant("").toDouble(), VariantConversionError);
}

// The error's text is UTF-8, as every reader of what() decodes it.
TEST_F(VariantTest, AFailedConversionNamesTheValueAndTheTargetInUtf8)
{
    const struct {
        std::function<void()> converte;
        const char *mensagem;
    } casos[] = {
        {[] { Variant(QStringLiteral("ação")).toDouble(); }, "Não é possível converter \"ação\" em número"},
        {[] { Variant(3e9).toInt(); }, "Não é possível converter \"3000000000\" em inteiro"},
    };
    for (const auto &caso : casos) {
        try {
            caso.converte();
            // Reached only if the conversion did not throw.
            ADD_FAILURE() << caso.mensagem;
        } catch (const VariantConversionError &erro) {
            // Compares bytes, so text in another encoding would fail on the accented letters.
            EXPECT_STREQ(erro.what(), caso.mensagem);
        }
    }
}

// True becomes -1, not 1. A real outside the target's range throws instead of wrapping: 3e9 is
// above 2147483647, so toInt refuses it while toInt64 accepts it.
TEST_F(VariantTest, RealsToIntegers)
{
    EXPECT_EQ(Variant(4711.0).toInt64(), 4711);
    EXPECT_EQ(Variant(2.5).toInt(), 3);
    EXPECT_EQ(Variant(-2.5).toInt(), -3);
    EXPECT_EQ(Variant(true).toInt(), -1);
    EXPECT_THROW(Variant(3e9).toInt(), VariantConversionError);
    EXPECT_EQ(Variant(3e9).toInt64(), 3000000000LL);
    EXPECT_THROW(Variant(1e300).toInt64(), VariantConversionError);
}

// The time is left out of the text when it is midnight. A day that does not exist, such as 31/02,
// is refused and not carried over into March.
TEST_F(VariantTest, DateTimesAndText)
{
    const DateTime value = DateTime::fromParts(2024, 3, 22, 14, 5, 9);
    EXPECT_EQ(Variant(value).toString(), QStringLiteral("22/03/2024 14:05:09"));
    EXPECT_EQ(Variant(DateTime::fromDate(2024, 3, 22)).toString(), QStringLiteral("22/03/2024"));
    EXPECT_EQ(Variant("22/03/2024 14:05:09").toDateTime(), value);
    EXPECT_EQ(Variant(value).toDouble(), value.days());
    EXPECT_EQ(Variant(45373.5).toDateTime(), DateTime(45373.5));
    EXPECT_THROW(Variant("31/02/2024").toDateTime(), VariantConversionError);
}

// Numbers are true when not zero, but text must be one of the accepted words, in either case;
// "sim" throws.
TEST_F(VariantTest, Booleans)
{
    EXPECT_TRUE(Variant("TRUE").toBool());
    EXPECT_FALSE(Variant("false").toBool());
    EXPECT_TRUE(Variant(2).toBool());
    EXPECT_FALSE(Variant(0.0).toBool());
    EXPECT_THROW(Variant("sim").toBool(), VariantConversionError);
}

// Text turns into its UTF-8 bytes, so the four letters of "ação" become six bytes. Equality
// compares the kind as well as the value.
TEST_F(VariantTest, BytesAndEquality)
{
    EXPECT_EQ(Variant(QByteArray("\x01\x02", 2)).toBytes(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(Variant("ação").toBytes(), QByteArray("a\xC3\xA7\xC3\xA3o"));
    EXPECT_EQ(Variant(7), Variant(7));
    EXPECT_NE(Variant(7), Variant(7.0));            // same value, another kind
    EXPECT_NE(Variant(), Variant(Variant::null));
}

} // namespace
