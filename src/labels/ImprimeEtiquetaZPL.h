#pragma once

#include <QString>

class AvisoImpressora;
class TParametrosEtiquetaList;

// Prints a ZPL layout: picks the template of the printer's resolution ("1" 203, "2" 300, "3"
// 600 dpi; empty: the station's setting), runs the layout's SQL (or the override when not empty)
// with the declared parameters, fills the template once per row and sends each label to the
// port, stamping the layout's use per label. Returns true; every failure raises StationError
// (or the database's error). With an aviso each label waits for a printer that is not ready
// (EnviaParaPorta).
bool ImprimeEtiquetaZPL(const TParametrosEtiquetaList &parametros, const QString &porta, const QString &sqlOverride,
                        double idLayout, const QString &resolucao, AvisoImpressora *aviso = nullptr);

// A template filled from one result row: each <<NAME>> found as written (case-sensitive) is
// replaced in any case by the column's text; each <<UNICODE NAME>> by the column's hexadecimal
// UTF-16LE text decoded.
class Query;
QString PreencheModeloZPL(const QString &modelo, const Query &linha);

// The text of a column value on a label: null is empty, numbers in their shortest form, dates
// in the short date with the time when not midnight.
class Variant;
QString TextoValorColuna(const Variant &valor);
