#pragma once

#include <QByteArray>
#include <QString>

// Sends the text as a RAW document named "Spooler Document Name" to the first installed printer
// whose name contains the filter (ignoring case), or to the default printer when none does.
// Returns false when there is no printer to send to or the job could not be created, sent or
// scheduled; the document is then abandoned.
bool EnviaParaSpoolRaw(const QString &filtroImpressora, const QString &texto);

// The printer a RAW document would go to (as EnviaParaSpoolRaw picks it, or the default printer
// when the filter is empty) and whether it accepts jobs; no name when there is none.
struct ImpressoraSpool {
    QString nome;
    bool aceitaTrabalhos = false;
};
ImpressoraSpool ImpressoraDoSpool(const QString &filtroImpressora);

// Steps of a job made from a print file, as the spooler reports them.
enum class EtapaSpool { Nenhuma, AbreImpressora, AdicionaTrabalho, TransfereDados, Escalona };
struct ResultadoSpool {
    EtapaSpool falha = EtapaSpool::Nenhuma;
    int codigoErro = 0;   // the spooler's error code; 0 when the job was scheduled
};

// Queues the print file, unchanged, as a RAW job on the named printer (the default printer when
// the name is empty).
ResultadoSpool EnviaArquivoSpool(const QString &arquivo, const QString &impressora);
