#pragma once

#include <QByteArray>
#include <QList>

// Cuts packets out of a serial or socket byte stream by a start text and a stop text.
//
// - A packet begins after the start text; bytes before it are discarded. With an empty start
//   text a packet begins at the first byte that is not part of an earlier packet.
// - A packet ends before the stop text. With an empty stop text a packet ends where the data
//   received so far ends, so each chunk after the start text is delivered as one packet (and a
//   chunk longer than tamanhoMaximoPacote is dropped).
// - Neither text is part of the delivered packet; there is no fixed packet size. Matching is
//   byte for byte (case-sensitive). An empty packet (stop text right after the start text) is
//   delivered as an empty array.
// - A packet body longer than tamanhoMaximoPacote bytes is dropped up to and including its stop
//   text, and framing resumes after it; so between two calls the framer never keeps more than
//   tamanhoMaximoPacote + stop text length bytes, whatever garbage arrives. Every packet dropped
//   for its length is counted (pacotesDescartados), so that the owner can say so.
//
// Feed it from a readyRead handler: for (const QByteArray &p : framer.receber(port.readAll())) ...
class PacketFramer {
public:
    // Scale strings and barcodes are a few dozen bytes; 1 KiB leaves ample room.
    static constexpr qsizetype tamanhoMaximoPacote = 1024;

    PacketFramer() = default;
    PacketFramer(QByteArray textoInicio, QByteArray textoFim);

    const QByteArray &textoInicio() const { return m_textoInicio; }
    const QByteArray &textoFim() const { return m_textoFim; }
    // Changing a text drops whatever was buffered under the old one.
    void setTextoInicio(const QByteArray &texto);
    void setTextoFim(const QByteArray &texto);

    // Appends a chunk of the stream and returns the packets it completed, in order.
    QList<QByteArray> receber(const QByteArray &bloco);
    // Forgets any partial packet (e.g. when the port is reopened).
    void limpar();

    qsizetype bytesRetidos() const { return m_buffer.size(); }
    // Packets dropped so far for being longer than tamanhoMaximoPacote.
    quint64 pacotesDescartados() const { return m_descartados; }

private:
    enum class Estado { AguardandoInicio, NoPacote, DescartandoPacote };

    bool procuraInicio();
    bool extraiPacote(QList<QByteArray> &pacotes);
    bool descartaAteFim();
    void guardaSomenteFinal(qsizetype quantidade);

    QByteArray m_textoInicio;
    QByteArray m_textoFim;
    QByteArray m_buffer;
    Estado m_estado = Estado::AguardandoInicio;
    quint64 m_descartados = 0;
};
