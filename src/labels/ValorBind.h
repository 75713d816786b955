#pragma once

#include "core/Variant.h"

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
