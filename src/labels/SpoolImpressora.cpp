/*
 * Sends RAW documents to CUPS printers and tells which printer a filter selects. Each entry point
 * loads the printer list, picks a destination from it and, when sending, drives one job through
 * creation, transfer and scheduling, in that order. The destination points into the list, and the
 * job keeps the destination's name pointer, so the list has to outlive both. Leaving before the
 * job is scheduled cancels it through the job object's destructor.
 */
#include "labels/SpoolImpressora.h"

#include <cups/cups.h>

#include <QFile>

namespace {

// The installed printers, released with their list.
class ListaImpressoras {
public:
    ListaImpressoras() : quantidade_(cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos_)) {}
    ~ListaImpressoras() { cupsFreeDests(quantidade_, destinos_); }
    ListaImpressoras(const ListaImpressoras &) = delete;
    ListaImpressoras &operator=(const ListaImpressoras &) = delete;

    // The first printer whose name contains the filter (ignoring case), else the default one.
    cups_dest_t *porFiltro(const QString &filtro) const
    {
        const QString procurado = filtro.toUpper();
        // An empty filter is contained in any name, so it selects the first listed printer and not
        // the default one.
        for (int i = 0; i < quantidade_; ++i)
            if (QString::fromUtf8(destinos_[i].name).toUpper().contains(procurado))
                return &destinos_[i];
        return padrao();
    }
    cups_dest_t *porNome(const QString &nome) const
    {
        if (nome.isEmpty())
            return padrao();
        // The result points into destinos_, so it is valid only while this object lives.
        return cupsGetDest(nome.toUtf8().constData(), nullptr, quantidade_, destinos_);
    }

private:
    cups_dest_t *padrao() const { return cupsGetDest(nullptr, nullptr, quantidade_, destinos_); }

    // Must stay declared before quantidade_: members initialize in declaration order, and a later
    // nullptr initializer would overwrite the list that cupsGetDests2 has just stored here.
    cups_dest_t *destinos_ = nullptr;
    int quantidade_ = 0;
};

} // namespace

ImpressoraSpool ImpressoraDoSpool(const QString &filtroImpressora)
{
    const ListaImpressoras impressoras;
    // An empty filter goes through porNome, which gives the default printer; porFiltro would
    // return the first of the list.
    const cups_dest_t *destino = filtroImpressora.isEmpty() ? impressoras.porNome({}) : impressoras.porFiltro(filtroImpressora);
    if (!destino)
        return {};
    // A destination without this option yields null and is reported as not accepting jobs.
    const char *aceita = cupsGetOption("printer-is-accepting-jobs", destino->num_options, destino->options);
    return {QString::fromUtf8(destino->name), aceita && qstrcmp(aceita, "true") == 0};
}

namespace {

// One RAW job on a printer; cancelled unless it was scheduled.
class TrabalhoRaw {
public:
    TrabalhoRaw(const char *impressora, const char *titulo)
        : impressora_(impressora), id_(cupsCreateJob(CUPS_HTTP_DEFAULT, impressora, titulo, 0, nullptr))
    {
    }
    ~TrabalhoRaw()
    {
        // An id of 0 means that no job was created, so there is nothing to cancel.
        if (id_ > 0 && !escalonado_)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, impressora_, id_, 0);
    }
    TrabalhoRaw(const TrabalhoRaw &) = delete;
    TrabalhoRaw &operator=(const TrabalhoRaw &) = delete;

    bool criado() const { return id_ > 0; }
    bool transfere(const char *documento, const QByteArray &dados)
    {
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, impressora_, id_, documento, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
            return false;
        documentoAberto_ = true;
        // Empty data skips the write and still counts as transferred, so escalona can finish an
        // empty document.
        return dados.isEmpty()
            || cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), std::size_t(dados.size())) == HTTP_STATUS_CONTINUE;
    }
    bool escalona()
    {
        if (!documentoAberto_)
            return false;
        // Cleared before finishing, so a second call returns false without finishing the document
        // again.
        documentoAberto_ = false;
        // Every status of the "successful" class (0x0000-0x00ff) means the job was accepted.
        escalonado_ = cupsFinishDocument(CUPS_HTTP_DEFAULT, impressora_) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        return escalonado_;
    }

private:
    // Not owned; the caller's text must last until the destructor has run.
    const char *impressora_;
    int id_;
    bool documentoAberto_ = false;
    bool escalonado_ = false;
};

} // namespace

bool EnviaParaSpoolRaw(const QString &filtroImpressora, const QString &texto)
{
    const ListaImpressoras impressoras;
    const cups_dest_t *destino = impressoras.porFiltro(filtroImpressora);
    if (!destino)
        return false;
    TrabalhoRaw trabalho(destino->name, "Spooler Document Name");
    // The first step that fails stops the chain, and the destructor then cancels a job already
    // created.
    return trabalho.criado() && trabalho.transfere("Spooler Document Name", texto.toUtf8()) && trabalho.escalona();
}

ResultadoSpool EnviaArquivoSpool(const QString &arquivo, const QString &impressora)
{
    const ListaImpressoras impressoras;
    const cups_dest_t *destino = impressoras.porNome(impressora);
    if (!destino)
        return {EtapaSpool::AbreImpressora, int(cupsLastError()) ? int(cupsLastError()) : int(IPP_STATUS_ERROR_NOT_FOUND)};

    const QByteArray titulo = QFile::encodeName(arquivo);
    TrabalhoRaw trabalho(destino->name, titulo.constData());
    if (!trabalho.criado())
        return {EtapaSpool::AdicionaTrabalho, int(cupsLastError())};

    QFile origem(arquivo);
    // The job exists before the file is read, so an unreadable file is reported as TransfereDados
    // and the job is cancelled. The fallback code keeps a failure from carrying 0, which stands
    // for success.
    if (!origem.open(QIODevice::ReadOnly) || !trabalho.transfere(titulo.constData(), origem.readAll()))
        return {EtapaSpool::TransfereDados, int(cupsLastError()) ? int(cupsLastError()) : int(IPP_STATUS_ERROR_INTERNAL)};
    if (!trabalho.escalona())
        return {EtapaSpool::Escalona, int(cupsLastError()) ? int(cupsLastError()) : int(IPP_STATUS_ERROR_INTERNAL)};
    return {};
}
