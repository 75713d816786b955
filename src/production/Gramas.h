#pragma once

#include <QtGlobal>

#include <cmath>

// Weights are given to the gram.

// Kilograms kept to the gram, as they are recorded.
inline double emGramas(double quilos)
{
    return std::round(quilos * 1000.0) / 1000.0;
}

// The same weight in whole grams, for sums and comparisons that must be exact: in binary
// fractions a sum of weights given to the gram can land a hair off (30.1 + 15.05 > 45.15).
inline qint64 gramas(double quilos)
{
    return std::llround(quilos * 1000.0);
}
