#pragma once

#include <QLineEdit>

// A single-line edit for one decimal number in the process's number format. While typing it
// takes digits, one decimal separator ("," and "." both type it) and "-" as a sign toggle, and
// keeps at most Decimals decimals; unfocused it shows the value formatted, with thousands
// separators when ShowSeparator. With a range set (MinValue or MaxValue not 0) it keeps the
// focus while its value is outside it and raises OnOutOfRange (or beeps without a handler).
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment alignment);

    int Decimals() const { return decimals_; }
    void setDecimals(int decimals);

    double MaxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }
    double MinValue() const { return minValue_; }
    void setMinValue(double value) { minValue_ = value; }

    bool ShowSeparator() const { return showSeparator_; }
    void setShowSeparator(bool show);

    // The number in the text, and its replacement (fixed-point with Decimals decimals).
    double Value() const;
    void setValue(double value);

    // The text the control shows now: the edited text while focused, the formatted value
    // otherwise.
    QString textoExibido() const;

    // The number a text reads as: its digits and first decimal separator, negated when the text
    // begins with "-".
    static double textoParaValor(const QString &texto);

signals:
    // The focus would leave a value outside MinValue..MaxValue.
    void OnOutOfRange();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // The sound of a refused key or value.
    virtual void beep();

private:
    enum class Tecla { Digito, Sinal, Separador, Retrocesso, Copiar, Colar, Recortar, Outra };

    static Tecla classifica(const QKeyEvent &event);
    bool filtraTecla(Tecla tecla, const QKeyEvent &event);
    void alternaSinal();
    bool tudoSelecionado() const;
    bool foraDaFaixa() const;
    QString valorFormatado(bool comSeparadores) const;

    int decimals_ = 2;
    double maxValue_ = 0;
    double minValue_ = 0;
    bool showSeparator_ = true;
    bool selecionaAoClicar_ = false;   // the focus came with a click: select all after it
};
