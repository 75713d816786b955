/*
 * Stores a serial port's settings in an INI file and applies them to a port again. Saving and
 * loading share one group, one path rule and the same name tables, so what one writes the other
 * understands. Loading treats each setting separately: one that is absent or invalid leaves the
 * port's current value.
 */
#include "peripherals/ConfiguracaoPorta.h"

#include "peripherals/PortaSerial.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSettings>

#include <utility>

namespace {

const QString grupo = QStringLiteral("ComPort");

template <typename Enum>
using Nomes = std::initializer_list<std::pair<Enum, const char *>>;

// Each table serves both directions: OneAndHalfStop is written as "1.5" and read back as
// OneAndHalfStop. Changing a text makes files already stored with the old one lose that setting on
// loading.
const Nomes<QSerialPort::StopBits> nomesParada = {
    {QSerialPort::OneStop, "1"}, {QSerialPort::OneAndHalfStop, "1.5"}, {QSerialPort::TwoStop, "2"}};
const Nomes<QSerialPort::Parity> nomesParidade = {{QSerialPort::NoParity, "None"},   {QSerialPort::EvenParity, "Even"},
                                                  {QSerialPort::OddParity, "Odd"},   {QSerialPort::MarkParity, "Mark"},
                                                  {QSerialPort::SpaceParity, "Space"}};
const Nomes<QSerialPort::FlowControl> nomesFluxo = {
    {QSerialPort::NoFlowControl, "None"}, {QSerialPort::HardwareControl, "Hardware"}, {QSerialPort::SoftwareControl, "Software"}};

// A value outside the table gives an empty text, which valorDe will not match, so loading skips
// it.
template <typename Enum>
QString nomeDe(const Nomes<Enum> &nomes, Enum valor)
{
    for (const auto &[v, nome] : nomes)
        if (v == valor)
            return QString::fromLatin1(nome);
    return {};
}

// Letter case is ignored, and valor is written only on a match.
template <typename Enum>
bool valorDe(const Nomes<Enum> &nomes, const QString &nome, Enum &valor)
{
    for (const auto &[v, n] : nomes)
        if (nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            valor = v;
            return true;
        }
    return false;
}

// A blank folder, spaces included, means the default one; the default is also created on the way.
QString caminhoArquivo(const QString &pasta, const QString &nomeArquivo)
{
    const QString folder = pasta.trimmed().isEmpty() ? PastaConfiguracaoPortas() : pasta;
    return QDir(folder).filePath(nomeArquivo);
}



} // namespace

// Creates the folder on each call if needed, so callers can write there at once; the path ends in
// a slash.
QString PastaConfiguracaoPortas()
{
    const QString pasta = QDir(QDir::tempPath()).filePath(QStringLiteral("KALOMIRE")) + QLatin1Char('/');
    QDir().mkpath(pasta);
    return pasta;
}

void GravaConfiguracaoPorta(QObject *conexao, const QString &pasta, const QString &nomeArquivo)
{
    auto *porta = qobject_cast<QSerialPort *>(conexao);
    if (!porta)
        return;
    QSettings arquivo(caminhoArquivo(pasta, nomeArquivo), QSettings::IniFormat);
    arquivo.beginGroup(grupo);
    arquivo.setValue("Port", NomePorta(*porta));
    arquivo.setValue("BaudRate", porta->baudRate());
    arquivo.setValue("DataBits", int(porta->dataBits()));
    arquivo.setValue("StopBits", nomeDe(nomesParada, porta->stopBits()));
    arquivo.setValue("Parity", nomeDe(nomesParidade, porta->parity()));
    arquivo.setValue("FlowControl", nomeDe(nomesFluxo, porta->flowControl()));
    arquivo.endGroup();
    // Writes the values to disk now instead of leaving it to the destructor.
    arquivo.sync();
}

// True says only that the file exists, not that it held a usable setting.
bool CarregaConfiguracaoPorta(QSerialPort &porta, const QString &pasta, const QString &nomeArquivo)
{
    const QString caminho = caminhoArquivo(pasta, nomeArquivo);
    if (!QFileInfo::exists(caminho))
        return false;
    QSettings arquivo(caminho, QSettings::IniFormat);
    arquivo.beginGroup(grupo);
    if (arquivo.contains("Port"))
        DefineNomePorta(porta, arquivo.value("Port").toString());
    bool ok = false;
    // An absent key converts to 0 with ok false, so the rate stays; each conversion sets ok
    // afresh, which lets the next test reuse it.
    if (const int taxa = arquivo.value("BaudRate").toInt(&ok); ok && taxa > 0)
        porta.setBaudRate(taxa);
    if (const int bits = arquivo.value("DataBits").toInt(&ok); ok && bits >= 5 && bits <= 8)
        porta.setDataBits(static_cast<QSerialPort::DataBits>(bits));
    // Left uninitialised because it is read only after valorDe has returned true; the same holds
    // for the parity and flow control below.
    QSerialPort::StopBits parada;
    if (valorDe(nomesParada, arquivo.value("StopBits").toString(), parada))
        porta.setStopBits(parada);
    QSerialPort::Parity paridade;
    if (valorDe(nomesParidade, arquivo.value("Parity").toString(), paridade))
        porta.setParity(paridade);
    QSerialPort::FlowControl fluxo;
    if (valorDe(nomesFluxo, arquivo.value("FlowControl").toString(), fluxo))
        porta.setFlowControl(fluxo);
    return true;
}
