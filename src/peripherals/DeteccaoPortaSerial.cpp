/*
 * Finds the port a scale talks on by opening candidates in turn and taking the first that delivers
 * bytes. DetectaPortaSerialBalanca drives the search through TestaPortaSerial, reusing the
 * caller's port object, and hands a changed name to GravaPortaSerialBalanca. What the bytes say is
 * not checked.
 */
#include "peripherals/DeteccaoPortaSerial.h"

#include "core/Encoding.h"
#include "db/Query.h"
#include "peripherals/PortaSerial.h"
#include "ui/MessageBoxes.h"

#include <QSerialPort>

namespace {

constexpr int tentativasLeitura = 31;
constexpr int esperaLeituraMs = 4;
constexpr int tamanhoLeitura = 1024;
constexpr int ultimaPortaCom = 20;

} // namespace

QString TestaPortaSerial(QSerialPort *porta, const QString &nomePorta)
{
    // QSerialPort refuses to open while already open, so it is closed before the name changes.
    porta->close();
    DefineNomePorta(*porta, nomePorta);
    if (!porta->open(QIODevice::ReadWrite))
        return {};
    for (int tentativa = 0; tentativa < tentativasLeitura; ++tentativa) {
        if (porta->bytesAvailable() == 0)
            porta->waitForReadyRead(esperaLeituraMs);
        // The first non-empty read ends the listening, so the text may be just a piece of a scale
        // string.
        const QByteArray lido = porta->read(tamanhoLeitura);
        if (!lido.isEmpty())
            return fromWindows1252(lido);
    }
    return {};
}

void DetectaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, QSerialPort *porta)
{
    if (parametro.detectar_porta_serial != 1 || !porta)
        return;
    if (!TestaPortaSerial(porta, NomePorta(*porta)).isEmpty())
        return;
    for (int numero = 1; numero <= ultimaPortaCom; ++numero) {
        const QString nome = QStringLiteral("COM%1").arg(numero);
        if (TestaPortaSerial(porta, nome).isEmpty())
            continue;
        // The comparison is case-sensitive; the loader upper-cases COM names, so a stored "com3"
        // still equals "COM3" here.
        if (nome != parametro.PortaComunicacao)
            GravaPortaSerialBalanca(parametro, nome);
        // Leaves the port open on the name that answered.
        return;
    }
    MessageBoxes::advertencia(mensagemBalancaNaoLocalizada);
}

void GravaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &nomePorta)
{
    if (nomePorta.trimmed().isEmpty())
        return;
    Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("BEGIN xerma_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca("
                            ":p_id_parametro_balanca_item, :p_porta); END;"));
    q.bindReal(QStringLiteral("p_id_parametro_balanca_item"), parametro.id_parametro_balanca_item.toDouble());
    q.bindText(QStringLiteral("p_porta"), nomePorta);
    q.exec();
}
