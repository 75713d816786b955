#pragma once

#include "core/FormatSettings.h"

#include <fuzzer/FuzzedDataProvider.h>

// The process's decimal and thousands separators, a comma and a point either way, as the input says.
inline void defineSeparadores(FuzzedDataProvider &dados)
{
    FormatSettings formato = FormatSettings::current();
    formato.decimalSeparator = dados.ConsumeBool() ? QLatin1Char(',') : QLatin1Char('.');
    formato.thousandSeparator = formato.decimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    FormatSettings::setCurrent(formato);
}
