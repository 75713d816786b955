#pragma once

#include "core/Variant.h"

#include <QStyledItemDelegate>

// Rows of the production grid are painted by the error code of their message.
enum class CorLinhaGrade {
    Normal,            // no error code, code 0, or a success row ("Gerado Lote Entrada")
    CaixaJaUtilizada,  // ERROR_0005: the colour of pnERROR_0005
    ErroGeral          // every other code from 1 to 9999: the colour of pnERROR_9999
};

// The error code of a grid message: characters 7 to 10 of the trimmed text when it contains
// "ERROR", 0 when they are not a number, when the text has no "ERROR" or when it is null.
int CodigoErroMensagem(const Variant &mensagem);

CorLinhaGrade CorLinhaPorCodigo(int codigoErro);

// Paints every cell of a row with the colour of its message's error code. The colours are the
// background colours of the legend's two panels, read at paint time. A selected row keeps its
// code colour and shows the selection as a frame in the highlight colour.
class GridRowColourDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `mensagemColumn` is the model column holding the message (its EditRole is the raw value).
    GridRowColourDelegate(int mensagemColumn, const QWidget *pnERROR_0005, const QWidget *pnERROR_9999,
                          QObject *parent = nullptr);

    // The fill of a cell's row; an invalid colour means the grid's normal style.
    QColor corDaLinha(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int mensagemColumn_;
    const QWidget *pnERROR_0005_;
    const QWidget *pnERROR_9999_;
};
