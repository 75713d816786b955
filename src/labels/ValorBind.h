#pragma once

#include "core/Variant.h"

#include <QString>

// A job value bound as a float: null when it holds nothing.
inline Variant numeroOuNulo(const Variant &valor)
{
    return valor.isEmptyOrNull() ? Variant(Variant::null) : Variant(valor.toDouble());
}

// A key bound as a float: null when it holds nothing or 0.
inline Variant chaveOuNulo(const Variant &valor)
{
    return valor.isEmptyOrNull() || valor.toDouble() == 0 ? Variant(Variant::null) : Variant(valor.toDouble());
}

inline Variant chaveOuNulo(double valor)
{
    return valor == 0 ? Variant(Variant::null) : Variant(valor);
}

// A text bound as text: null when it is empty, as the ERP's database keeps an empty text.
inline Variant textoOuNulo(const QString &texto)
{
    return texto.isEmpty() ? Variant(Variant::null) : Variant(texto);
}

inline Variant textoOuNulo(const Variant &valor)
{
    return valor.isEmptyOrNull() ? Variant(Variant::null) : textoOuNulo(valor.toString());
}

// A date bound as a date: the day at midnight, without the time of day; null when it holds nothing.
inline Variant diaOuNulo(const Variant &data)
{
    return data.isEmptyOrNull() ? Variant(Variant::null) : Variant(data.toDateTime().date());
}
