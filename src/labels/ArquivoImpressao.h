#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The folder of print files: the temporary folder followed by "XERMA/", created when missing.
QString PastaArquivosImpressao();

// The print file of a box: "etiqueta_" + box number, or, while that exists, the same followed by
// the time as "DDMMYY_HH_NN_SS"; nothing when eleven timestamped names all exist.
std::optional<QString> EscolheArquivoImpressao(const QString &numeroCaixa);

// Writes the lines in Windows-1252, each ended by CR LF; raises StationError on failure.
void GravaArquivoImpressao(const QString &arquivo, const QStringList &linhas);
