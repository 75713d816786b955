#pragma once

#include "core/Variant.h"

#include <QString>

#include <memory>
#include <vector>

// Data types a label parameter is given (the database layer's field-type numbers).
enum TipoDadoParametro : quint8 {
    ftString = 1,
    ftInteger = 3,
    ftFloat = 6,
    ftDate = 9,        // the day only, without the time of day
    ftDateTime = 11,
};

// A parameter that a label layout's SQL may use.
struct TParametrosEtiqueta {
    QString nome;
    Variant valor;
    quint8 tipoDados = ftString;
};
using PParametrosEtiqueta = TParametrosEtiqueta *;

// The declared parameters of a label, in order; owns its items.
class TParametrosEtiquetaList {
public:
    int Add(std::unique_ptr<TParametrosEtiqueta> value);
    int Add(const QString &nome, const Variant &valor, quint8 tipoDados);
    PParametrosEtiqueta Get(int index) const;
    // The first item whose name equals ParamName ignoring case, or nullptr.
    PParametrosEtiqueta GetParam(const QString &paramName) const;
    int Count() const { return int(itens_.size()); }

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> itens_;
};

// The value and type given to a declared parameter, as the database layer binds it. Raises
// VariantConversionError when the value cannot take the type.
Variant valorTipado(const TParametrosEtiqueta &parametro);
