#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The p-th percentile (0..1) of the measures, nearest rank.
inline double percentil(std::vector<double> valores, double p)
{
    if (valores.empty())
        return 0;
    std::sort(valores.begin(), valores.end());
    const std::size_t i = std::min(valores.size() - 1, std::size_t(p * double(valores.size() - 1) + 0.5));
    return valores[i];
}
