/*
 * Exercises the numeric edit as a user would, with key presses, clicks and focus changes, and
 * compares its text, caret, value and beeps. The parser is tested on its own; the other tests
 * share a fixture with a real, active window holding the edit and a plain neighbour. Moving the
 * focus to that neighbour is what triggers the range check, while moving it to another window must
 * not. Tests count beeps and OnOutOfRange signals to tell silent acceptance from refusal.
 */
#include "ui/TNumEdit.h"

#include "support/EsperaCondicao.h"
#include "support/FormatSettingsGuard.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A numeric edit that counts its beeps instead of sounding them.
class NumEditDeTeste : public TNumEdit {
public:
    using TNumEdit::TNumEdit;
    int bipes = 0;

protected:
    void beep() override { ++bipes; }
};

// A window with the numeric edit and a plain edit to take the focus away; the plant's number
// format (decimal comma, thousands point).
class TNumEditTest : public ::testing::Test {
protected:
    // The neighbour ends up with the focus, so each test starts with the numeric edit unfocused
    // and decides itself when to enter it. The wait is there because the window system activates
    // windows asynchronously, and focus needs an active window.
    TNumEditTest() : formatos(FormatSettings{})
    {
        auto *layout = new QVBoxLayout(&janela);
        edit = new NumEditDeTeste(&janela);
        outro = new QLineEdit(&janela);
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela.show();
        janela.activateWindow();
        esperaCondicao([&] { return janela.isActiveWindow(); });
        outro->setFocus();
    }

    // Focuses the edit with the text given and the caret at a position (nothing selected).
    void editaCom(const QString &texto, int caret)
    {
        // Focus must come first: entering the edit selects everything, which would undo a caret
        // placed earlier.
        edit->setFocus();
        edit->setText(texto);
        edit->setCursorPosition(caret);
    }

    // Declared before the window, so the format is in place when the widgets are built and the
    // guard is destroyed after them.
    FormatSettingsGuard formatos;
    QWidget janela;
    NumEditDeTeste *edit = nullptr;
    QLineEdit *outro = nullptr;
};

TEST(TNumEditTextToValue, ReadsDigitsAndTheFirstSeparatorOnly)
{
    FormatSettingsGuard formatos{FormatSettings{}};
    // With the comma as decimal separator, "1.234,5" drops the point and gives 1234.5, and "1,2,3"
    // ignores its second comma and gives 1.23. A minus counts only in front, so "12-3" is 123, and
    // text without digits gives 0.
    const struct {
        const char *texto;
        double valor;
    } casos[] = {
        {"1.234,5", 1234.5}, {"1,2,3", 1.23}, {"-12,50", -12.5}, {"-0,00", 0}, {"12-3", 123},
        {"", 0},             {"abc", 0},      {"R$ 7,25", 7.25}, {",5", 0.5},   {"12,", 12},
    };
    for (const auto &caso : casos)
        EXPECT_DOUBLE_EQ(TNumEdit::textoParaValor(QString::fromUtf8(caso.texto)), caso.valor) << caso.texto;

    // With the separators swapped, "1,234.5" must give 1234.5, which shows that the parser
    // consults the current settings on each call. Under the earlier format the comma would have
    // been the decimal separator.
    FormatSettings ponto;
    ponto.decimalSeparator = QLatin1Char('.');
    ponto.thousandSeparator = QLatin1Char(',');
    FormatSettings::setCurrent(ponto);
    EXPECT_DOUBLE_EQ(TNumEdit::textoParaValor(QStringLiteral("1,234.5")), 1234.5);
}

TEST_F(TNumEditTest, ShowsThousandsSeparatorsOnlyWhileUnfocused)
{
    // The third decimal is rounded away, from ,891 to ,89. text() stays free of thousands
    // separators even without focus; only textoExibido() adds them.
    edit->setValue(1234567.891);
    EXPECT_EQ(edit->text(), QStringLiteral("1234567,89"));
    EXPECT_EQ(edit->textoExibido(), QStringLiteral("1.234.567,89"));

    edit->setFocus();
    EXPECT_EQ(edit->textoExibido(), QStringLiteral("1234567,89"));
    EXPECT_EQ(edit->selectedText(), edit->text()) << "entering selects everything";

    outro->setFocus();
    // Taken before the separators are switched off, so the later comparison covers what is really
    // painted and not just the string.
    const QImage comSeparadores = edit->grab().toImage();
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->textoExibido(), QStringLiteral("1234567,89"));
    EXPECT_NE(edit->grab().toImage(), comSeparadores) << "the unfocused control paints the formatted value";

    // Dropping the decimals rounds the stored number too: 1234567,89 becomes 1234568 in both text
    // and value.
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("1234568"));
    EXPECT_DOUBLE_EQ(edit->Value(), 1234568);
}

TEST_F(TNumEditTest, AClickThatBringsTheFocusSelectsEverythingAndTheNextPlacesTheCaret)
{
    edit->setValue(12.5);
    // A plain line edit would put the caret at the clicked spot; here the click also brings the
    // focus, so the selection has to survive it. The second click finds the focus already there
    // and acts normally.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12,50"));

    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 3, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(TNumEditTest, MinusTogglesTheSignKeepingTheCaretFromTheEnd)
{
    // Caret 2 of 5 characters is 3 from the end. With the sign added there are 6 characters, so
    // the caret goes to 3, still 3 from the end, and the second minus takes it back to 2.
    editaCom(QStringLiteral("12,50"), 2);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-12,50"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("12,50"));
    EXPECT_EQ(edit->cursorPosition(), 2);

    editaCom(QStringLiteral("0,00"), 4);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("0,00")) << "zero has no sign";

    editaCom(QStringLiteral("12,50"), 0);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-")) << "with everything selected the minus is typed";
    EXPECT_EQ(edit->bipes, 0);
}

TEST_F(TNumEditTest, NothingGoesInFrontOfTheSign)
{
    // With the caret before the sign, the digit and the separator are each refused with a beep,
    // hence 2. The minus still works there because it removes the sign instead of inserting text.
    editaCom(QStringLiteral("-5,00"), 0);
    QTest::keyClick(edit, Qt::Key_3);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(edit->text(), QStringLiteral("-5,00"));
    EXPECT_EQ(edit->bipes, 2);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("5,00"));
}

TEST_F(TNumEditTest, EitherSeparatorKeyTypesTheDecimalSeparatorOnce)
{
    edit->setFocus();   // everything selected
    // The point typed here comes out as a comma, the decimal separator of the current format.
    QTest::keyClicks(edit, QStringLiteral("3.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("3,5"));
    EXPECT_DOUBLE_EQ(edit->Value(), 3.5);

    // A second separator moves the caret behind the first one.
    editaCom(QStringLiteral("12,50"), 1);
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), QStringLiteral("12,50"));
    EXPECT_EQ(edit->cursorPosition(), 3);

    // Typed amid the digits, it keeps at most Decimals of them behind it.
    editaCom(QStringLiteral("12345"), 2);
    // The comma splits the digits into "12,345", and the third decimal is cut, leaving "12,34".
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(edit->text(), QStringLiteral("12,34"));

    // Typed over part of the text, it replaces the selection and keeps at most Decimals too.
    editaCom(QStringLiteral("123456"), 1);
    // Selects just the "2". Replacing it gives "1,3456", which is then cut to two decimals.
    edit->setSelection(1, 1);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(edit->text(), QStringLiteral("1,34"));
    EXPECT_EQ(edit->bipes, 0);
}

TEST_F(TNumEditTest, TheFocusComingBackFromAnotherWindowKeepsWhatIsBeingTyped)
{
    // An unfinished number shows the difference: reformatting or selecting everything when the
    // focus returns would disturb the trailing comma or the caret.
    editaCom(QStringLiteral("12,"), 3);
    QWidget outraJanela;
    outraJanela.show();
    outraJanela.activateWindow();
    // Activation takes time, so the test must see the other window become active first; otherwise
    // the focus might never have left and the rest would prove nothing.
    ASSERT_TRUE(esperaCondicao([&] { return outraJanela.isActiveWindow(); }));
    janela.activateWindow();
    ASSERT_TRUE(esperaCondicao([&] { return janela.isActiveWindow() && edit->hasFocus(); }));

    EXPECT_EQ(edit->text(), QStringLiteral("12,"));
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(TNumEditTest, WithoutDecimalsTheSeparatorBeepsAndIsDiscarded)
{
    edit->setDecimals(0);
    editaCom(QStringLiteral("12"), 2);
    QTest::keyClick(edit, Qt::Key_Comma);
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(edit->bipes, 2);
}

TEST_F(TNumEditTest, AFullSetOfDecimalsPushesTheLastOneOutOrRefusesAtTheEnd)
{
    // With the caret right behind the comma, the 7 goes in as "1,725" and the last decimal drops
    // out. At the end, as in the next step, there is nothing behind the caret to push out, so the
    // digit is refused with a beep.
    editaCom(QStringLiteral("1,25"), 2);
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), QStringLiteral("1,72"));

    editaCom(QStringLiteral("1,25"), 4);
    QTest::keyClick(edit, Qt::Key_3);
    EXPECT_EQ(edit->text(), QStringLiteral("1,25"));
    EXPECT_EQ(edit->bipes, 1);

    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1,2"));

    // Backspace amid the decimals deletes one character, not two.
    editaCom(QStringLiteral("1,25"), 3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
}

TEST_F(TNumEditTest, OtherCharactersBeepAndNavigationKeysWork)
{
    editaCom(QStringLiteral("12,00"), 2);
    // The letter, the plus and the space are refused one by one, which makes three beeps.
    QTest::keyClicks(edit, QStringLiteral("a+ "));
    EXPECT_EQ(edit->text(), QStringLiteral("12,00"));
    EXPECT_EQ(edit->bipes, 3);

    // Home and Delete must pass through the character filter, so the beep count stays at 3.
    QTest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(edit->cursorPosition(), 0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("2,00"));
    EXPECT_EQ(edit->bipes, 3);
}

TEST_F(TNumEditTest, OutOfRangeKeepsTheFocusAndRaisesTheEvent)
{
    int foraDaFaixa = 0;
    edit->setMinValue(1);
    edit->setMaxValue(10);
    QObject::connect(edit, &TNumEdit::OnOutOfRange, [&] { ++foraDaFaixa; });

    edit->setFocus();
    // Setting 0, below the minimum of 1, raises nothing by itself; the value is checked when the
    // focus tries to move on. The attempt is then undone, with the text selected for retyping.
    edit->setValue(0);
    outro->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(foraDaFaixa, 1);
    EXPECT_EQ(edit->selectedText(), edit->text());

    edit->setValue(10);
    outro->setFocus();
    EXPECT_TRUE(outro->hasFocus());
    EXPECT_EQ(foraDaFaixa, 1);
    EXPECT_EQ(edit->bipes, 0);
}

TEST_F(TNumEditTest, OutOfRangeWithoutHandlerBeepsAndNoRangeLetsAnyValueGo)
{
    edit->setMinValue(1);
    edit->setMaxValue(10);
    edit->setFocus();
    // No one is connected to OnOutOfRange in this test, so the refusal is announced by a beep
    // instead of the signal.
    edit->setValue(11);
    outro->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->bipes, 1);

    // Both limits at 0 switch the range off, which lets -1000 through.
    edit->setMinValue(0);
    edit->setMaxValue(0);
    edit->setValue(-1000);
    outro->setFocus();
    EXPECT_TRUE(outro->hasFocus());
}

// Leaving the field with each value: a range takes its bounds in, and a bound at 0 is a bound.
TEST_F(TNumEditTest, TheRangeTakesItsBoundsInAndABoundAtZeroStillBounds)
{
    // sai tells whether the focus may leave. For instance, 0.99 is held by 1..10 while 1 passes,
    // and -0.01 is held by 0..10 because a zero minimum still counts when the other limit is set.
    const struct {
        double minimo, maximo, valor;
        bool sai;
    } casos[] = {
        {1, 10, 1, true},      {1, 10, 0.99, false},   {1, 10, 10, true},     {1, 10, 10.01, false},
        {0, 10, 0, true},      {0, 10, -0.01, false},  {0, 10, 10, true},     {0, 10, 10.01, false},
        {-5, 0, -5, true},     {-5, 0, -5.01, false},  {-5, 0, 0, true},      {-5, 0, 0.01, false},
        {-2.5, -1, -2.5, true}, {-2.5, -1, -1, true},  {-2.5, -1, -0.99, false},
        // Only the lower bound set: nothing lies between it and 0.
        {5, 0, 5, false},      {5, 0, 0, false},
        {0, 0, -1000, true},   {0, 0, 1000, true},
    };
    int foraDaFaixa = 0;
    QObject::connect(edit, &TNumEdit::OnOutOfRange, [&] { ++foraDaFaixa; });
    for (const auto &caso : casos) {
        SCOPED_TRACE(::testing::Message() << "range " << caso.minimo << ".." << caso.maximo << ", value " << caso.valor);
        edit->setMinValue(caso.minimo);
        edit->setMaxValue(caso.maximo);
        // After a refused case the edit still has the focus and this changes nothing; after an
        // accepted one it brings the focus back. Either way the next departure starts from the
        // edit.
        edit->setFocus();
        edit->setValue(caso.valor);
        // Stops if the edit rounded or altered the number, since the range would then be tested
        // against another value than the one listed.
        ASSERT_DOUBLE_EQ(edit->Value(), caso.valor);
        // The counter runs across all the cases, so only the difference belongs to this one.
        const int antes = foraDaFaixa;
        outro->setFocus();
        EXPECT_EQ(outro->hasFocus(), caso.sai);
        EXPECT_EQ(edit->hasFocus(), !caso.sai);
        EXPECT_EQ(foraDaFaixa - antes, caso.sai ? 0 : 1);
    }
    EXPECT_EQ(edit->bipes, 0);
}

// The focus going to another window is not leaving the field: an out-of-range value raises
// nothing then, and is refused when the field is left in its own window.
TEST_F(TNumEditTest, TheFocusGoingToAnotherWindowRaisesNoOutOfRange)
{
    int foraDaFaixa = 0;
    edit->setMinValue(1);
    edit->setMaxValue(10);
    QObject::connect(edit, &TNumEdit::OnOutOfRange, [&] { ++foraDaFaixa; });
    // Puts in a value below the minimum as text, as typing would, so that any range check made too
    // early would show.
    editaCom(QStringLiteral("0"), 1);

    QWidget outraJanela;
    auto *campo = new QLineEdit(&outraJanela);
    outraJanela.show();
    outraJanela.activateWindow();
    // A field in the other window takes the focus, so the edit really loses it and is not merely
    // in an inactive window.
    campo->setFocus();
    ASSERT_TRUE(esperaCondicao([&] { return outraJanela.isActiveWindow() && campo->hasFocus(); }));
    EXPECT_EQ(foraDaFaixa, 0);
    EXPECT_EQ(edit->bipes, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));

    janela.activateWindow();
    ASSERT_TRUE(esperaCondicao([&] { return janela.isActiveWindow() && edit->hasFocus(); }));
    EXPECT_EQ(foraDaFaixa, 0);
    // Only this move, to a neighbour in the same window, counts as leaving: the focus is kept and
    // the signal comes exactly once.
    outro->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(foraDaFaixa, 1);
}

} // namespace
