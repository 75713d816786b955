/*
 * Turns the error code inside a row's message into the colour of the row's cells.
 * CodigoErroMensagem takes the number out of the text, CorLinhaPorCodigo sorts it into a class,
 * and corDaLinha looks up the colour of the legend panel for that class. initStyleOption uses the
 * result as the background of a cell, and paint adds the frame of a selected row. Both panels must
 * live as long as the delegate, which keeps plain pointers to them.
 */
#include "station/GridRowColour.h"

#include <QPainter>
#include <QWidget>

int CodigoErroMensagem(const Variant &mensagem)
{
    if (mensagem.isEmptyOrNull())
        return 0;
    const QString texto = mensagem.toString().trimmed();
    if (!texto.contains(QLatin1String("ERROR")))
        return 0;
    bool ok = false;
    // Skips the six characters of "ERROR_" at the start: "ERROR_0005: ..." gives "0005" and so 5.
    // Four characters that are not a number leave ok false and count as no error.
    const int codigo = texto.mid(6, 4).toInt(&ok);
    return ok ? codigo : 0;
}

CorLinhaGrade CorLinhaPorCodigo(int codigoErro)
{
    // Tested first, because 5 also lies in the range below.
    if (codigoErro == 5)
        return CorLinhaGrade::CaixaJaUtilizada;
    if (codigoErro >= 1 && codigoErro <= 9999)
        return CorLinhaGrade::ErroGeral;
    return CorLinhaGrade::Normal;
}

GridRowColourDelegate::GridRowColourDelegate(int mensagemColumn, const QWidget *pnERROR_0005,
                                             const QWidget *pnERROR_9999, QObject *parent)
    : QStyledItemDelegate(parent)
    , mensagemColumn_(mensagemColumn)
    , pnERROR_0005_(pnERROR_0005)
    , pnERROR_9999_(pnERROR_9999)
{
}

QColor GridRowColourDelegate::corDaLinha(const QModelIndex &index) const
{
    const QModelIndex mensagemIndex = index.siblingAtColumn(mensagemColumn_);
    const QVariant valor = mensagemIndex.data(Qt::EditRole);
    const Variant mensagem = valor.isNull() ? Variant(Variant::null) : Variant(valor.toString());
    switch (CorLinhaPorCodigo(CodigoErroMensagem(mensagem))) {
    case CorLinhaGrade::CaixaJaUtilizada:
        return pnERROR_0005_->palette().color(QPalette::Window);
    case CorLinhaGrade::ErroGeral:
        return pnERROR_9999_->palette().color(QPalette::Window);
    case CorLinhaGrade::Normal:
        break;
    }
    return {};
}

void GridRowColourDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills the whole option from the model, so the row colour has to be set after
    // it.
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor cor = corDaLinha(index);
    if (cor.isValid())
        option->backgroundBrush = cor;
}

void GridRowColourDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QColor cor = corDaLinha(index);
    // The base paint calls initStyleOption, which already gives these cells their fill.
    if (!cor.isValid() || !(option.state & QStyle::State_Selected)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem semSelecao(option);
    // With the flag left on, the style would draw its highlight over the code colour.
    semSelecao.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, semSelecao, index);

    // The frame runs along the whole row: top and bottom of every cell, the outer ends at the
    // row's first and last columns.
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    // The view uses one painter for many cells, so the pen must not leak into the next one.
    painter->save();
    const QPalette::ColorGroup grupo = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->setPen(QPen(option.palette.color(grupo, QPalette::Highlight), 2));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (index.column() == 0)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if (index.column() == index.model()->columnCount(index.parent()) - 1)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}
