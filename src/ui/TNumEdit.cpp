/*
 * Edits one decimal number by filtering each typed key and keeping the plain, ungrouped text in
 * the line edit itself. A key press is sorted by classifica and then applied or refused by
 * filtraTecla; a refused key beeps. The number is not stored: Value() parses it from the text each
 * time. Entering the field rewrites the text in fixed form and selects it, and leaving it checks
 * the range and may take the focus back. Without the focus, paintEvent draws a formatted copy, so
 * thousands separators never enter the editable text.
 */
#include "ui/TNumEdit.h"

#include "core/FormatSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

QChar separadorDecimal()
{
    // Read at each call, so a change of the process's settings applies to the next key.
    return FormatSettings::current().decimalSeparator;
}

// QLineEdit keeps two pixels between its contents rectangle and the text.
constexpr int margemHorizontal = 2;

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The empty text reads as 0, so a new field starts with zero in fixed form, such as "0,00".
    setText(valorFormatado(false));
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part of the request is used; the text stays centred vertically.
    QLineEdit::setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void TNumEdit::setDecimals(int decimals)
{
    // The value is read before the decimals change and written back after, which rounds it: "1,27"
    // with one decimal becomes "1,3", and going back to two gives "1,30".
    const double valor = Value();
    decimals_ = std::max(0, decimals);
    setValue(valor);
}

void TNumEdit::setShowSeparator(bool show)
{
    showSeparator_ = show;
    update();
}

double TNumEdit::textoParaValor(const QString &texto)
{
    const QChar separador = separadorDecimal();
    // The leading zero lets an empty text or one starting with the separator parse: "-,5" is
    // collected as "0,5" and negated to -0.5. Other characters are skipped, so with a decimal
    // comma "1.234,56" becomes "01234,56".
    QString numero = QStringLiteral("0");
    bool temSeparador = false;
    for (const QChar c : texto) {
        // isDigit() also accepts the digits of other scripts, hence the ASCII limit.
        if (c.isDigit() && c.unicode() < 128) {
            numero += c;
        } else if (c == separador && !temSeparador) {
            numero += c;
            temSeparador = true;
        }
    }
    double valor = FormatSettings::current().parseNumber(numero).value_or(0);
    // Zero is left without a sign, so "-" and "-0" read as 0 and not as negative zero.
    if (valor != 0 && texto.startsWith(QLatin1Char('-')))
        valor = -valor;
    return valor;
}

double TNumEdit::Value() const
{
    return textoParaValor(text());
}

void TNumEdit::setValue(double value)
{
    setText(FormatSettings::current().formatFixed(value, decimals_, false));
    // Selected again so that the next typed digit replaces the new value.
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::valorFormatado(bool comSeparadores) const
{
    return FormatSettings::current().formatFixed(Value(), decimals_, comSeparadores);
}

QString TNumEdit::textoExibido() const
{
    return hasFocus() ? text() : valorFormatado(showSeparator_);
}

bool TNumEdit::tudoSelecionado() const
{
    return hasSelectedText() && selectedText().length() == text().length();
}

bool TNumEdit::foraDaFaixa() const
{
    // Two zeros mean that no range is set. One limit is enough to activate both: 0 and 10 accept 0
    // to 10, ends included.
    if (minValue_ == 0 && maxValue_ == 0)
        return false;
    const double valor = Value();
    return valor < minValue_ || valor > maxValue_;
}

void TNumEdit::beep()
{
    QApplication::beep();
}

// ---------------------------------------------------------------------------------------------
// Keys

TNumEdit::Tecla TNumEdit::classifica(const QKeyEvent &event)
{
    // The shortcuts are tested before the text, because Ctrl+C and the like can carry a control
    // character that would end up as Outra.
    if (event.matches(QKeySequence::Copy))
        return Tecla::Copiar;
    if (event.matches(QKeySequence::Paste))
        return Tecla::Colar;
    if (event.matches(QKeySequence::Cut))
        return Tecla::Recortar;
    if (event.key() == Qt::Key_Backspace)
        return Tecla::Retrocesso;
    const QString texto = event.text();
    if (texto.size() != 1)
        return Tecla::Outra;
    const QChar c = texto.front();
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return Tecla::Digito;
    if (c == QLatin1Char('-'))
        return Tecla::Sinal;
    // Comma and point are both taken whatever the settings say; filtraTecla inserts the configured
    // separator instead of the typed character.
    if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == separadorDecimal())
        return Tecla::Separador;
    return Tecla::Outra;
}

namespace {

// Keys that type no character (moving the caret, Delete, Enter, Esc, function keys) keep their
// standard handling; every typed character goes through the filter.
bool digitaCaractere(const QKeyEvent &event)
{
    // Some of these keys carry a text, such as a carriage return for Enter, so an empty text alone
    // would not single them out.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        return !event.text().isEmpty();
    }
}

} // namespace

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    const Tecla tecla = classifica(*event);
    if (tecla == Tecla::Outra && !digitaCaractere(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The filter changes the text through calls such as setText, so a read-only field hands its
    // keys to QLineEdit; only copying goes through the filter.
    if (isReadOnly() && tecla != Tecla::Copiar) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!filtraTecla(tecla, *event)) {
        beep();
        // A refused key is accepted too, which keeps it from travelling on to the parent widget.
        event->accept();
        return;
    }
    event->accept();
}

// Applies one typed key; false when the key is refused.
bool TNumEdit::filtraTecla(Tecla tecla, const QKeyEvent &event)
{
    if (tecla == Tecla::Outra)
        return false;

    const QChar separador = separadorDecimal();
    const QString texto = text();
    const int caret = cursorPosition();

    // Nothing goes in front of the sign.
    if (Value() < 0 && caret == 0 && !hasSelectedText() && tecla != Tecla::Sinal)
        return false;

    if (tecla == Tecla::Sinal) {
        // Over a full selection "-" starts a new number: with "12,50" selected, "-" and "5" give
        // "-5". Otherwise it flips the sign of the present number.
        if (tudoSelecionado())
            insert(QStringLiteral("-"));
        else
            alternaSinal();
        return true;
    }

    if (tecla == Tecla::Separador) {
        if (decimals_ == 0)
            return false;
        const int existente = texto.indexOf(separador);
        // A second separator only moves the caret behind the first one: in "12,50" it lands before
        // the 5. With everything selected a new number begins instead.
        if (existente >= 0 && !tudoSelecionado()) {
            setCursorPosition(existente + 1);
            return true;
        }
        if (hasSelectedText())
            del();   // the separator replaces the selection: the decimals are counted without it
        // Digits to the right of the new separator become decimals, and the surplus is cut first.
        // With two decimals and the caret after the 1 of "12345", the text becomes "123" and then
        // "1,23".
        if (cursorPosition() + decimals_ < text().length()) {
            const int posicao = cursorPosition();
            setText(text().left(posicao + decimals_));
            setCursorPosition(posicao);
        }
        insert(QString(separador));
        return true;
    }

    // A full set of decimals: a typed digit (or paste) pushes the last one out, or is refused at
    // the end. Backspace, copy and cut never drop a decimal.
    const int existente = texto.indexOf(separador);
    const bool digita = tecla == Tecla::Digito || tecla == Tecla::Colar;
    if (digita && existente >= 0 && caret > existente && !hasSelectedText()
        && texto.length() - existente - 1 >= decimals_) {
        // With the caret at the end there is no decimal to push out, so the key is refused.
        if (caret >= texto.length())
            return false;
        // In "12,34" with the caret after the comma, typing 9 gives first "12,3" and then "12,93".
        // setText moves the caret to the end, so it has to be put back before the insertion.
        setText(texto.chopped(1));
        setCursorPosition(caret);
    }

    switch (tecla) {
    case Tecla::Digito:
        insert(event.text());
        break;
    case Tecla::Retrocesso:
        backspace();
        break;
    case Tecla::Copiar:
        copy();
        break;
    case Tecla::Colar:
        paste();
        break;
    case Tecla::Recortar:
        cut();
        break;
    default:
        break;
    }
    return true;
}

void TNumEdit::alternaSinal()
{
    const double valor = Value();
    // A zero, or a lone "-", has no sign to flip; the key is still taken without a beep.
    if (valor == 0)
        return;
    // The caret is held by its distance from the end, since the sign changes the length at the
    // front: position 2 in "12,5" becomes 3 in "-12,5". The lower bound covers a caret in front of
    // a removed sign.
    const int doFim = text().length() - cursorPosition();
    setText(valor > 0 ? QStringLiteral("-") + text() : text().mid(1));
    setCursorPosition(std::max(0, int(text().length()) - doFim));
}

bool TNumEdit::event(QEvent *event)
{
    // Ctrl and Alt combinations other than copy, paste and cut stay the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt asks here whether the control wants a key before trying it as a shortcut. Ignoring
        // the event leaves the key to the shortcuts; Ctrl+arrow, which has no text, goes on to
        // QLineEdit.
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const bool comModificador = tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool editaTexto = classifica(*tecla) != Tecla::Outra;
        const bool navega = tecla->text().isEmpty() && tecla->key() != Qt::Key_unknown;
        if (comModificador && !editaTexto && !navega) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

// ---------------------------------------------------------------------------------------------
// Focus and mouse

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The focus coming back from another window or a pop-up menu is not entering the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // Completes a text left half typed: "12," comes back as "12,00".
    setText(FormatSettings::current().formatFixed(Value(), decimals_, false));
    selectAll();
    // Focus arrives before the mouse press that caused it, and that press would place the caret
    // and drop the selection. The flag makes mousePressEvent select once more.
    selecionaAoClicar_ = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (selecionaAoClicar_ && event->button() == Qt::LeftButton)
        selectAll();
    // Cleared by the first press, so later clicks place the caret normally.
    selecionaAoClicar_ = false;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    selecionaAoClicar_ = false;
    // Another window or a pop-up menu taking the focus is not leaving the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!foraDaFaixa())
        return;
    // A connected handler takes the place of the beep; the focus comes back in both cases.
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange();
    else
        beep();
    selectAll();
    // This reason is not one that focusInEvent skips, so the value is formatted and selected again
    // on the way back in.
    setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame painel;
    initStyleOption(&painel);
    // Only the frame and background come from the style; the text is drawn below, inside the same
    // margins that QLineEdit uses, so that it does not shift when the focus changes.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &painel, &painter, this);

    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &painel, this);
    area = area.marginsRemoved(textMargins()).adjusted(margemHorizontal, 0, -margemHorizontal, 0);
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::Text) : QColor(Qt::gray));
    painter.drawText(area, int(alignment()), textoExibido());
}
