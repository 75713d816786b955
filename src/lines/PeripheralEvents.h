#pragma once

#include "lines/TextoLinha.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

class DataPacket;
class HandOverFields;
class Query;
class QTcpSocket;

// The station window's peripheral events: reader packets, serial scale packets and network
// scale text, each left whole in its hand-over field for the worker (a network scale chunk
// longer than a hand-over text keeps its newest part). Lives on the
// user-interface thread with the window; the worker connects its framers and its network scale
// client here. Also runs the window's scale list statements.
class PeripheralEvents : public QObject {
    Q_OBJECT
public:
    explicit PeripheralEvents(HandOverFields &campos, QObject *parent = nullptr);

    void conectaDataPacketLeitor(DataPacket *pacote);
    void conectaDataPacketBalanca(DataPacket *pacote);
    void conectaClienteBalanca(QTcpSocket *cliente);

    // Q_Balanca: the station's default scale item and its position (INDICE) among the station's
    // scale addresses. Columns DESCRICAO_BALANCA, ID_BALANCA, ID_PARAMETRO_BALANCA_ITEM, PORTA,
    // ID_PARAMETRO_BALANCA, INDICE, PADRAO, CODIGO_EMPRESA, NOME_MODELO_BALANCA.
    static QString textoQ_Balanca();
    static void abreQ_Balanca(Query &q, qint32 codigoEmpresa, const QString &nomeEstacao);
    // Q_ListaBalanca: one row per distinct port of the station's items, in port order, with
    // INDICE, PORTA and the smallest ID_PARAMETRO_BALANCA_ITEM of the port.
    static QString textoQ_ListaBalanca();
    static void abreQ_ListaBalanca(Query &q, qint32 codigoEmpresa, const QString &nomeEstacao);

public slots:
    void DataPacketLeitorPacket(const QString &pacote);
    void DataPacketBalancaPacket(const QString &pacote);
    void ssClientBalancaRead(QTcpSocket *socket);
    // Socket errors raise nothing: a failed connection shows as an inactive client.
    void ssClientBalancaError(QTcpSocket *socket, QAbstractSocket::SocketError erro, int &codigoErro);

signals:
    // A network scale chunk was longer than a hand-over text; its oldest bytes were dropped.
    // Once per run of such chunks.
    void textoBalancaCortado(qint64 bytesDescartados);

private:
    HandOverFields &m_campos;
    bool m_balancaExcedendo = false;
};
