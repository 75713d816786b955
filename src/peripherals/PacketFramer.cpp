/*
 * Splits a byte stream into packets with a three-state machine over one buffer. receber appends a
 * chunk and runs the step of the current state until a step reports that it needs more bytes.
 * Packets may span several calls, because buffer and state survive between them; changing either
 * text resets both.
 */
#include "peripherals/PacketFramer.h"

#include <utility>

PacketFramer::PacketFramer(QByteArray textoInicio, QByteArray textoFim)
    : m_textoInicio(std::move(textoInicio)), m_textoFim(std::move(textoFim))
{
}

void PacketFramer::setTextoInicio(const QByteArray &texto)
{
    m_textoInicio = texto;
    limpar();
}

void PacketFramer::setTextoFim(const QByteArray &texto)
{
    m_textoFim = texto;
    limpar();
}

void PacketFramer::limpar()
{
    // The discard count is left alone, since callers compare its values over time.
    m_buffer.clear();
    m_estado = Estado::AguardandoInicio;
}

QList<QByteArray> PacketFramer::receber(const QByteArray &bloco)
{
    QList<QByteArray> pacotes;
    m_buffer.append(bloco);
    bool avancou = true;
    while (avancou) {
        switch (m_estado) {
        case Estado::AguardandoInicio: avancou = procuraInicio(); break;
        case Estado::NoPacote: avancou = extraiPacote(pacotes); break;
        case Estado::DescartandoPacote: avancou = descartaAteFim(); break;
        }
    }
    return pacotes;
}

// Each step returns whether it changed state, i.e. whether the loop should run again.
bool PacketFramer::procuraInicio()
{
    // Without a start text the first byte opens a packet; the empty-buffer check is what ends the
    // loop in receber.
    if (m_textoInicio.isEmpty()) {
        if (m_buffer.isEmpty())
            return false;
        m_estado = Estado::NoPacote;
        return true;
    }
    const qsizetype inicio = m_buffer.indexOf(m_textoInicio);
    if (inicio < 0) {
        // Only a tail that could be the first part of a start text is worth keeping.
        guardaSomenteFinal(m_textoInicio.size() - 1);
        return false;
    }
    m_buffer.remove(0, inicio + m_textoInicio.size());
    m_estado = Estado::NoPacote;
    return true;
}

bool PacketFramer::extraiPacote(QList<QByteArray> &pacotes)
{
    if (m_textoFim.isEmpty()) {
        if (m_buffer.isEmpty())
            return false;
        if (m_buffer.size() <= tamanhoMaximoPacote) {
            pacotes.append(std::exchange(m_buffer, {}));
        } else {
            m_buffer.clear();
            ++m_descartados;
        }
        // With a start text set, the next chunk is delivered only after that text has arrived
        // again.
        m_estado = Estado::AguardandoInicio;
        return true;
    }
    const qsizetype fim = m_buffer.indexOf(m_textoFim);
    if (fim < 0) {
        // The last bytes may be the beginning of a stop text, so they don't count as body yet.
        // With a 2-byte stop text, 1025 buffered bytes give 1024 and wait; 1026 give 1025 and are
        // dropped.
        const qsizetype corpoCerto = m_buffer.size() - (m_textoFim.size() - 1);
        if (corpoCerto <= tamanhoMaximoPacote)
            return false;
        // Counted here once; descartaAteFim does not count the same packet again.
        ++m_descartados;
        m_estado = Estado::DescartandoPacote;
        guardaSomenteFinal(m_textoFim.size() - 1);
        return true;
    }
    if (fim <= tamanhoMaximoPacote)
        pacotes.append(m_buffer.left(fim));
    else
        ++m_descartados;
    m_buffer.remove(0, fim + m_textoFim.size());
    m_estado = Estado::AguardandoInicio;
    return true;
}

bool PacketFramer::descartaAteFim()
{
    const qsizetype fim = m_buffer.indexOf(m_textoFim);
    if (fim < 0) {
        // Keeps a stop text split between two chunks recognisable.
        guardaSomenteFinal(m_textoFim.size() - 1);
        return false;
    }
    m_buffer.remove(0, fim + m_textoFim.size());
    m_estado = Estado::AguardandoInicio;
    return true;
}

void PacketFramer::guardaSomenteFinal(qsizetype quantidade)
{
    if (m_buffer.size() > quantidade)
        m_buffer = m_buffer.right(quantidade);
}
