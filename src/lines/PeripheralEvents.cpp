/*
 * Moves what the reader and the scale send into the shared hand-over fields, and builds the two
 * statements that find the station's scales. The conecta methods must run before data is expected,
 * since they tie the framers and the network socket to the handlers. Serial packets arrive already
 * framed and are only trimmed, whereas network chunks are cut to a maximum length and decoded from
 * Windows-1252. The only state kept between events is whether the last network chunk was too long.
 */
#include "lines/PeripheralEvents.h"

#include "core/Encoding.h"
#include "db/Query.h"
#include "peripherals/DataPacket.h"
#include "lines/HandOverFields.h"

#include <QTcpSocket>

namespace {

// An item's address: its serial port, else its network address.
const char *const enderecoItem =
    "COALESCE(%1.PORTA, CASE WHEN %1.IP_PORTA IS NULL THEN %1.IP ELSE %1.IP || ':' || %1.IP_PORTA END)";

// arg() replaces each %1 of the expression, so the alias lands before every column name.
QString endereco(const char *alias) { return QString::fromLatin1(enderecoItem).arg(QLatin1String(alias)); }

// The old result is closed and the new text set before binding, so one Query object can be used
// again with another statement.
void abre(Query &q, const QString &sql, qint32 codigoEmpresa, const QString &nomeEstacao)
{
    q.close();
    q.setSql(sql);
    q.bindInteger(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    q.bindText(QStringLiteral("NOME_ESTACAO"), nomeEstacao);
    q.open();
}

} // namespace

PeripheralEvents::PeripheralEvents(HandOverFields &campos, QObject *parent) : QObject(parent), m_campos(campos) {}

void PeripheralEvents::conectaDataPacketLeitor(DataPacket *pacote)
{
    connect(pacote, &DataPacket::OnPacket, this, &PeripheralEvents::DataPacketLeitorPacket);
}

void PeripheralEvents::conectaDataPacketBalanca(DataPacket *pacote)
{
    connect(pacote, &DataPacket::OnPacket, this, &PeripheralEvents::DataPacketBalancaPacket);
}

// The lambdas capture the socket because readyRead and errorOccurred do not say which socket sent
// them.
void PeripheralEvents::conectaClienteBalanca(QTcpSocket *cliente)
{
    connect(cliente, &QTcpSocket::readyRead, this, [this, cliente] { ssClientBalancaRead(cliente); });
    connect(cliente, &QTcpSocket::errorOccurred, this, [this, cliente](QAbstractSocket::SocketError erro) {
        int codigoErro = int(erro);
        ssClientBalancaError(cliente, erro, codigoErro);
    });
}

void PeripheralEvents::DataPacketLeitorPacket(const QString &pacote)
{
    m_campos.set(HandOverFields::RetornoComPortLeitor, TrimControle(pacote));
}

void PeripheralEvents::DataPacketBalancaPacket(const QString &pacote)
{
    m_campos.set(HandOverFields::RetornoComPortBalanca, TrimControle(pacote));
}

void PeripheralEvents::ssClientBalancaRead(QTcpSocket *socket)
{
    // The newest part of the stream holds the current weight; the older part of an over-long
    // chunk is dropped.
    QByteArray bytes = socket->readAll();
    // With a limit of 10, for example, a chunk of 14 gives an excess of 4 and loses its first 4
    // bytes; a chunk of 10 or less gives zero or a negative number and stays whole.
    const qsizetype excesso = bytes.size() - HandOverFields::tamanhoMaximoTexto;
    if (excesso > 0) {
        bytes.remove(0, excesso);
        if (!m_balancaExcedendo)
            emit textoBalancaCortado(excesso);
    }
    // A chunk within the limit resets the flag, so the next over-long one is announced again.
    m_balancaExcedendo = excesso > 0;
    m_campos.set(HandOverFields::RetornossClientBalanca, fromWindows1252(bytes));
}

// The zero goes back through the reference to the lambda's local variable, and nothing else is
// done with the error.
void PeripheralEvents::ssClientBalancaError(QTcpSocket *, QAbstractSocket::SocketError, int &codigoErro)
{
    codigoErro = 0;
}

// TMP numbers the station's distinct addresses from 0, and the outer query joins the default item
// to its number by comparing address texts. With the ports COM1 and COM3, a default item on COM3
// gets INDICE 1. Both sides must build the address with the same expression, or the join finds no
// row.
QString PeripheralEvents::textoQ_Balanca()
{
    return QStringLiteral(
               "SELECT B.DESCRICAO_BALANCA, B.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA,\n"
               "       P.ID_PARAMETRO_BALANCA, TMP.INDICE, PB.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA\n"
               "  FROM XERMA_PCP.PARAMETRO_BALANCA_ITEM PB, XERMA_PCP.BALANCA B, XERMA_PCP.PARAMETRO_BALANCA P,\n"
               "       (SELECT ROW_NUMBER() OVER (ORDER BY I.PORTA, I.IP_PORTA, I.IP) - 1 INDICE, %1 PORTA\n"
               "          FROM XERMA_PCP.PARAMETRO_BALANCA_ITEM I, XERMA_PCP.PARAMETRO_BALANCA E\n"
               "         WHERE I.ID_PARAMETRO_BALANCA = E.ID_PARAMETRO_BALANCA\n"
               "           AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "           AND E.ESTACAO = :NOME_ESTACAO\n"
               "         GROUP BY I.PORTA, I.IP_PORTA, I.IP) TMP\n"
               " WHERE PB.ID_BALANCA = B.ID_BALANCA\n"
               "   AND PB.PADRAO = 1\n"
               "   AND PB.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA\n"
               "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "   AND P.ESTACAO = :NOME_ESTACAO\n"
               "   AND %2 = TMP.PORTA\n"
               " ORDER BY PB.PADRAO DESC")
        .arg(endereco("I"), endereco("PB"));
}

// MIN picks one item to stand for a port shared by several, so the port appears once and its
// settings come from the lowest id.
QString PeripheralEvents::textoQ_ListaBalanca()
{
    return QStringLiteral(
        "SELECT ROW_NUMBER() OVER (ORDER BY I.PORTA) - 1 INDICE, I.PORTA,\n"
        "       MIN(I.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM\n"
        "  FROM XERMA_PCP.PARAMETRO_BALANCA_ITEM I, XERMA_PCP.PARAMETRO_BALANCA P\n"
        " WHERE I.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA\n"
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND P.ESTACAO = :NOME_ESTACAO\n"
        " GROUP BY I.PORTA\n"
        " ORDER BY I.PORTA");
}

void PeripheralEvents::abreQ_Balanca(Query &q, qint32 codigoEmpresa, const QString &nomeEstacao)
{
    abre(q, textoQ_Balanca(), codigoEmpresa, nomeEstacao);
}

void PeripheralEvents::abreQ_ListaBalanca(Query &q, qint32 codigoEmpresa, const QString &nomeEstacao)
{
    abre(q, textoQ_ListaBalanca(), codigoEmpresa, nomeEstacao);
}
