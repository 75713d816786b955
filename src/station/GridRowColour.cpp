#include "station/GridRowColour.h"

#include <QWidget>

int CodigoErroMensagem(const Variant &mensagem)
{
    if (mensagem.isEmptyOrNull())
        return 0;
    const QString texto = mensagem.toString().trimmed();
    if (!texto.contains(QLatin1String("ERROR")))
        return 0;
    bool ok = false;
    const int codigo = texto.mid(6, 4).toInt(&ok);
    return ok ? codigo : 0;
}

CorLinhaGrade CorLinhaPorCodigo(int codigoErro)
{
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
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor cor = corDaLinha(index);
    if (cor.isValid())
        option->backgroundBrush = cor;
}
