#pragma once

#include <QString>
#include <QStringList>

class Query;

// Appends to the SELECT text the column of one field row of the layout field query (the current
// row of campo), formatted, padded or trimmed as the field says; a Unicode field ("U") sets
// impressaoDll. layoutAberto is the layout's SQL already opened, to learn the type of the
// column a variable field names; a missing column raises the database layer's error.
void MontaColunaLayout(const Query &campo, const Query &layoutAberto, QString &select, bool &impressaoDll);

// Fills the layout field query of a layout: its fields in record and field order.
void MontaConsultaCamposLayout(Query &campos, double idLayout);

// Builds the SELECT text from the opened layout field query.
QString MontaSelectLayout(Query &campos, const Query &layoutAberto, bool &impressaoDll);

// The statement that wraps the data SQL with the SELECT text ("SELECT NULL LINHA" when empty).
QString ComandoFinalLayout(const QString &select, const QString &sqlDados);

// Print-file mode: each record of each result row becomes one line, its fields joined and the
// line trimmed.
QStringList LinhasArquivoImpressao(Query &resultado);

// Unicode mode: the values of all columns of all rows as one text, "UNICODE" columns decoded.
QString TextoUnicodeLayout(Query &resultado);

// Leading and trailing blanks and control characters removed.
QString AparaTexto(const QString &texto);
