/*
 * Keeps label parameters in insertion order and converts each value to the type its item carries.
 * An item's index is its position, and both Add overloads end in the same append.
 */
#include "labels/TParametrosEtiqueta.h"

#include <QLocale>

int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> value)
{
    itens_.push_back(std::move(value));
    return int(itens_.size()) - 1;
}

int TParametrosEtiquetaList::Add(const QString &nome, const Variant &valor, quint8 tipoDados)
{
    auto item = std::make_unique<TParametrosEtiqueta>();
    item->nome = nome;
    item->valor = valor;
    item->tipoDados = tipoDados;
    return Add(std::move(item));
}

PParametrosEtiqueta TParametrosEtiquetaList::Get(int index) const
{
    // A negative index becomes a huge size_t, so at() throws std::out_of_range for it as for one
    // past the end.
    return itens_.at(std::size_t(index)).get();
}

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString &paramName) const
{
    const QLocale locale;
    const QString procurado = locale.toUpper(paramName);
    // Add accepts duplicate names, so insertion order decides which one is found.
    for (const auto &item : itens_)
        if (locale.toUpper(item->nome) == procurado)
            return item.get();
    return nullptr;
}

Variant valorTipado(const TParametrosEtiqueta &parametro)
{
    const Variant &valor = parametro.valor;
    // Tested before the type, so an empty value gives null even when tipoDados is unsupported.
    if (valor.isEmptyOrNull())
        return Variant(Variant::null);
    switch (parametro.tipoDados) {
    case ftString:
        return Variant(valor.toString());
    case ftInteger:
        return Variant(valor.toInt64());
    case ftFloat:
        return Variant(valor.toDouble());
    case ftDate:
        return Variant(valor.toDateTime().date());
    case ftDateTime:
        return Variant(valor.toDateTime());
    default:
        throw VariantConversionError("tipo de dados não suportado");
    }
}
