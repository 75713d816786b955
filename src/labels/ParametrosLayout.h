#pragma once

#include "core/Variant.h"

#include <QString>

#include <utility>
#include <vector>

class TGeraEtiquetaTesteira;
class TParametrosEtiquetaList;

// The parameters a ZPL layout's SQL may use, declared from the job when the layout's SQL names
// them (the additional parameters always).
void MontaParametrosZPL(const TGeraEtiquetaTesteira &thread, const QString &sqlLayout, TParametrosEtiquetaList &lista);

// The binds of a fixed-field layout's SQL: only the names the SQL uses.
using BindsLayout = std::vector<std::pair<QString, Variant>>;
BindsLayout MontaBindsLayoutFixo(const TGeraEtiquetaTesteira &thread, const QString &sqlLayout);
