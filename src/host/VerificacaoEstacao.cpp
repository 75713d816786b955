/*
 * Runs a station's self-check and hands each finding to the caller's callback as soon as it is
 * known. The database comes first, because the lines and their settings are read over the
 * connection adopted there; a failure to adopt it, to read the lines or to find one ends the run.
 * After that the peripheral parameters are checked once per company and the controller once per
 * line, and a failure reported for one company or line does not stop the next.
 */
#include "host/VerificacaoEstacao.h"

#include "core/InstallationSettings.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "db/Workstation.h"
#include "host/LibraryGlobals.h"
#include "host/LibraryLifetime.h"
#include "host/TDataModule_Library.h"
#include "labels/PortaImpressora.h"
#include "labels/SpoolImpressora.h"
#include "peripherals/ParametrizacaoPeriferico.h"
#include "peripherals/PortaSerial.h"
#include "lines/ConfiguracaoTagsAsuan.h"
#include "lines/PortIsOpen.h"
#include "production/ProducaoAutomatizadaSql.h"
#include "lines/TrocaTagsAsuan.h"

#include <QFileInfo>
#include <QHostInfo>
#include <QTcpServer>
#include <QUrl>

#include <set>

namespace {

using Relata = std::function<void(const ItemVerificado &)>;

// A line of the window's line list, as far as the check needs it.
struct LinhaVerificada {
    int id = 0;
    int empresa = 0;
    QString descricao;
    QString fornecedor;
    QString host;
    int porta = 0;
    QString nome() const { return QStringLiteral("line %1 (%2)").arg(id).arg(descricao); }
};

QString textoDoErro(const std::exception &erro)
{
    return QString::fromUtf8(erro.what());
}

// The rows are copied into plain structs, so the later checks can run their own queries after this
// one is gone. No rows give an empty list; a database error passes up to VerificaEstacao, which
// reports it.
QList<LinhaVerificada> linhasDaJanela()
{
    Query q(QStringLiteral("Data_Base"), ProducaoAutomatizadaSql::empresa());
    q.open();
    QList<LinhaVerificada> linhas;
    for (; !q.eof(); q.next()) {
        LinhaVerificada linha;
        linha.id = q.field(QStringLiteral("id_linha_producao")).toInt();
        if (linha.id == 0)
            continue;   // "TODAS"
        linha.empresa = q.field(QStringLiteral("codigo_empresa")).toInt();
        linha.descricao = q.field(QStringLiteral("descricao")).toString();
        linha.fornecedor = q.field(QStringLiteral("fornecedor_esteira_automat")).toString();
        linha.host = q.field(QStringLiteral("host_automatizacao")).toString().trimmed();
        linha.porta = q.field(QStringLiteral("port_automatizacao")).toInt();
        linhas << linha;
    }
    return linhas;
}

// A blank name means the device is not configured and yields no item at all. Otherwise exactly one
// item is reported: a missing device file, a port that does not open, or Ok. The port is opened
// for reading and writing and closed again, with no data exchanged.
void verificaPortaSerial(const QString &uso, const QString &nome, const Relata &relata)
{
    if (nome.trimmed().isEmpty())
        return;
    const QString item = QStringLiteral("serial port %1 (%2)").arg(nome, uso);
    const QString caminho = CaminhoPortaSerial(nome);
    // Only a path that starts with a slash is looked up as a file; for any other name the open
    // attempt below decides. Testing first lets the hint say to connect or map the device instead
    // of giving a bare open error.
    if (caminho.startsWith(QLatin1Char('/')) && !QFileInfo::exists(caminho)) {
        relata({SituacaoItem::Falha, item,
                QStringLiteral("%1 does not exist: connect the device or map %2 in station.ini [serial]").arg(caminho, nome)});
        return;
    }
    PortaSerial porta;
    porta.setPorta(nome);
    if (!porta.open(QIODevice::ReadWrite)) {
        relata({SituacaoItem::Falha, item, QStringLiteral("%1 cannot be opened: %2").arg(caminho, porta.errorString())});
        return;
    }
    porta.close();
    relata({SituacaoItem::Ok, item, QStringLiteral("%1 opens").arg(caminho)});
}

void verificaPortasSeriais(const TParametrizacaoPeriferico &p, const Relata &relata)
{
    // The scale is skipped when balancaComunicacao is "I", the second reader and the pH reader
    // unless their flags are on. The reader and the classifier have no flag; a blank name is what
    // leaves them out.
    if (p.balancaComunicacao != QLatin1String("I"))
        verificaPortaSerial(QStringLiteral("scale"), p.PortaComunicacao, relata);
    verificaPortaSerial(QStringLiteral("reader"), p.PortaComunicacaoLeitor, relata);
    if (p.AtivaLeitor2)
        verificaPortaSerial(QStringLiteral("second reader"), p.PortaComunicacaoLeitor2, relata);
    if (p.TerminalPossuiLeitorPH)
        verificaPortaSerial(QStringLiteral("pH reader"), p.PortaComunicacaoLeitorPH, relata);
    verificaPortaSerial(QStringLiteral("classifier"), p.EquipClasPortaComunicacao, relata);
}

void verificaSpool(const QString &item, const QString &filtro, const Relata &relata)
{
    const ImpressoraSpool impressora = ImpressoraDoSpool(filtro);
    if (impressora.nome.isEmpty())
        relata({SituacaoItem::Falha, item, QStringLiteral("no CUPS queue to print to: add one (lpadmin) or set a default printer")});
    else if (!impressora.aceitaTrabalhos)
        relata({SituacaoItem::Falha, item, QStringLiteral("CUPS queue %1 rejects jobs: cupsaccept %1").arg(impressora.nome)});
    else
        relata({SituacaoItem::Ok, item, QStringLiteral("CUPS queue %1 accepts jobs").arg(impressora.nome)});
}

// Sorts the port text into three kinds: a spool queue, a network printer, and a file or device.
// GENERIC is matched in any letter case and handed on as the queue filter, while TSPRN and PRN
// must match exactly and search with an empty filter.
void verificaImpressora(const QString &porta, const Relata &relata)
{
    const QString item = QStringLiteral("label printer %1").arg(porta);
    if (porta.toUpper() == QLatin1String("GENERIC"))
        return verificaSpool(item, porta, relata);
    if (porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN"))
        return verificaSpool(item, {}, relata);
    if (porta.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        try {
            // Opening connects to the printer's raw port; nothing is sent.
            const std::unique_ptr<SaidaImpressora> saida = VinculaPorta(porta, false);
            saida->abre();
            saida->fecha();
            relata({SituacaoItem::Ok, item, QStringLiteral("the printer answers")});
        } catch (const std::exception &) {
            relata({SituacaoItem::Falha, item, QStringLiteral("the printer does not answer: check its address, power and network")});
        }
        return;
    }
    // A file or device: checked for writing without opening it (opening truncates).
    const QFileInfo arquivo(porta);
    if (arquivo.exists() && arquivo.isWritable())
        relata({SituacaoItem::Ok, item, QStringLiteral("writable")});
    else if (arquivo.exists())
        relata({SituacaoItem::Falha, item, QStringLiteral("not writable by this user: check the device's group (lp)")});
    else
        relata({SituacaoItem::Falha, item, QStringLiteral("does not exist: connect the printer or correct PORTA_IMPRESSORA_1")});
}

// Reports the parameters of one company and, only when they were found, goes on to the ports and
// printers they name. A load error and a station without parameters both end here with a single
// Falha, since the later checks depend on p.
void verificaParametros(int empresa, const QString &estacao, const Relata &relata)
{
    const QString item = QStringLiteral("peripheral parameters (company %1)").arg(empresa);
    TParametrizacaoPeriferico p;
    try {
        p = CarregaParametrizacaoPeriferico(empresa, estacao, 0);
    } catch (const std::exception &erro) {
        relata({SituacaoItem::Falha, item, textoDoErro(erro)});
        return;
    }
    if (!p.Parametrizado) {
        relata({SituacaoItem::Falha, item, QStringLiteral("no parameters for station %1: add them in the ERP").arg(estacao)});
        return;
    }
    relata({SituacaoItem::Ok, item, QStringLiteral("found")});
    verificaPortasSeriais(p, relata);
    // A missing first printer is a warning, whereas a missing second printer is passed over in
    // silence. Both names are trimmed before use, so that stray spaces cannot defeat the exact
    // comparisons in verificaImpressora.
    if (p.portaImpressora1.trimmed().isEmpty())
        relata({SituacaoItem::Aviso, QStringLiteral("label printer"), QStringLiteral("no printer port in the parameters")});
    else
        verificaImpressora(p.portaImpressora1.trimmed(), relata);
    if (!p.portaImpressora2.trimmed().isEmpty())
        verificaImpressora(p.portaImpressora2.trimmed(), relata);
}

void verificaAplipack(const LinhaVerificada &linha, const Relata &relata)
{
    const QString item = QStringLiteral("%1 Aplipack %2:%3").arg(linha.nome(), linha.host).arg(linha.porta);
    if (PortIsOpen(linha.porta, linha.host))
        relata({SituacaoItem::Ok, item, QStringLiteral("the line controller answers")});
    else
        relata({SituacaoItem::Falha, item, QStringLiteral("the line controller does not answer: check its power, address and port")});
}

void verificaTorfresma(const LinhaVerificada &linha, const Relata &relata)
{
    const QString item = QStringLiteral("%1 Torfresma port %2").arg(linha.nome()).arg(linha.porta);
    QTcpServer servidor;
    // The station is the listening side here, so the test is whether the port can be bound. The
    // range test must come before the cast: quint16 would turn 70000 into 4464 and test the wrong
    // port. The local server closes on return, which frees the port again.
    if (linha.porta <= 0 || linha.porta > 65535 || !servidor.listen(QHostAddress::Any, quint16(linha.porta)))
        relata({SituacaoItem::Falha, item, QStringLiteral("cannot listen: %1").arg(linha.porta > 0 ? servidor.errorString() : QStringLiteral("no port"))});
    else
        relata({SituacaoItem::Ok, item, QStringLiteral("free to listen on")});
    if (linha.host.isEmpty())
        return;
    const QString itemHost = QStringLiteral("%1 Torfresma peer %2").arg(linha.nome(), linha.host);
    const QHostInfo info = QHostInfo::fromName(linha.host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        relata({SituacaoItem::Falha, itemHost, QStringLiteral("does not resolve: correct the line's host or the name service")});
    else
        relata({SituacaoItem::Ok, itemHost, QStringLiteral("resolves to %1").arg(info.addresses().first().toString())});
}

// Reads the tag names for the company and station, connects to the tag server they name and adds
// each expected tag to see whether it exists. A refused connection ends the check before any tag
// is tried; missing tags are collected and reported together.
void verificaAsuan(const LinhaVerificada &linha, const QString &estacao, const Relata &relata)
{
    const QString item = QStringLiteral("%1 Asuan tag server").arg(linha.nome());
    TagsAsuan tags;
    try {
        tags = BuscaTagsAsuan(linha.empresa, estacao);
    } catch (const std::exception &erro) {
        relata({SituacaoItem::Falha, item, textoDoErro(erro)});
        return;
    }
    try {
        TrocaTagsAsuan troca({linha.nome(), estacao});
        troca.CarregaBiblioteca();
        if (!troca.ConectaServidorOPC(tags.TagServer)) {
            relata({SituacaoItem::Falha, item, QStringLiteral("%1 does not answer").arg(tags.TagServer)});
            return;
        }
        relata({SituacaoItem::Ok, item, QStringLiteral("%1 connects").arg(tags.TagServer)});
        QStringList faltam;
        QList<QPair<QString, int>> esperadas{{tags.TagWrite, TrocaTagsAsuan::indiceTagWrite},
                                             {tags.TagIdent, TrocaTagsAsuan::indiceTagIdent}};
        // The bound is inclusive, so the list holds QtdeTagLeitura + 1 reading tags plus the write
        // and ident tags: a QtdeTagLeitura of 10 would make 13 expected tags.
        for (int i = 0; i <= TrocaTagsAsuan::QtdeTagLeitura; ++i)
            esperadas.append({tags.tagLeitura(i), i});
        for (const auto &[tag, indice] : esperadas) {
            // Each tag has its own try, so one that is refused is noted and the rest are still
            // tested; the outer catch would end the whole check.
            try {
                troca.AdicionaTagOPC(tag, indice);
            } catch (const std::exception &) {
                faltam << tag;
            }
        }
        troca.Desconecta();
        const QString itemTags = QStringLiteral("%1 Asuan tags").arg(linha.nome());
        if (faltam.isEmpty())
            relata({SituacaoItem::Ok, itemTags, QStringLiteral("all %1 tags exist").arg(esperadas.size())});
        else
            relata({SituacaoItem::Falha, itemTags, QStringLiteral("missing on the tag server: %1").arg(faltam.join(QStringLiteral(", ")))});
    } catch (const std::exception &erro) {
        relata({SituacaoItem::Falha, item, textoDoErro(erro)});
    }
}

// The supplier text selects the check and must match exactly, letter case included. Any other
// value, an empty one too, counts as a line without a controller and is reported as Ok, not as a
// failure.
void verificaLinha(const LinhaVerificada &linha, const QString &estacao, const Relata &relata)
{
    if (linha.fornecedor == QLatin1String("Aplipack"))
        verificaAplipack(linha, relata);
    else if (linha.fornecedor == QLatin1String("Torfresma"))
        verificaTorfresma(linha, relata);
    else if (linha.fornecedor == QLatin1String("Asuan"))
        verificaAsuan(linha, estacao, relata);
    else
        relata({SituacaoItem::Ok, linha.nome(), QStringLiteral("no line controller (%1)").arg(linha.fornecedor.isEmpty() ? QStringLiteral("none") : linha.fornecedor)});
}

bool verificaBancoDados(void *handle, const Relata &relata)
{
    // A missing role password is reported but does not stop the check: the adopted handle does not
    // go through Database1AfterConnect, where that password is needed. The value itself is not put
    // into the message.
    if (InstallationSettings::value(QStringLiteral("database/role_password")).isEmpty())
        relata({SituacaoItem::Falha, QStringLiteral("role password"),
                QStringLiteral("database/role_password is missing from %1").arg(InstallationSettings::filePath())});
    else
        relata({SituacaoItem::Ok, QStringLiteral("role password"), QStringLiteral("set")});
    try {
        // The load comes first because it creates the data module that the next statement uses.
        LibraryLifetime::CarregaBiblioteca();
        DataModule_Library->AdotaConexaoHospedeiro(static_cast<SQLHDBC>(handle));
    } catch (const std::exception &erro) {
        relata({SituacaoItem::Falha, QStringLiteral("database"), textoDoErro(erro)});
        return false;
    }
    relata({SituacaoItem::Ok, QStringLiteral("database"), QStringLiteral("connected")});
    const DateTime servidor = DataHoraServidor();
    const DateTime local = DateTime::now();
    if (LibraryLifetime::RelogiosConferem(servidor, local))
        relata({SituacaoItem::Ok, QStringLiteral("clock"), QStringLiteral("within 3 hours of the server's")});
    else
        relata({SituacaoItem::Falha, QStringLiteral("clock"),
                QStringLiteral("more than 3 hours from the server's: set this computer's date and time")});
    return true;
}

} // namespace

void VerificaEstacao(void *handleHospedeiro, const Relata &relata)
{
    if (!verificaBancoDados(handleHospedeiro, relata))
        return;
    const QString estacao = NomeEstacao();
    QList<LinhaVerificada> linhas;
    try {
        linhas = linhasDaJanela();
    } catch (const std::exception &erro) {
        relata({SituacaoItem::Falha, QStringLiteral("station %1 lines").arg(estacao), textoDoErro(erro)});
        return;
    }
    if (linhas.isEmpty()) {
        relata({SituacaoItem::Falha, QStringLiteral("station %1").arg(estacao),
                QStringLiteral("no active automated line for this user: grant lines in the ERP")});
        return;
    }
    relata({SituacaoItem::Ok, QStringLiteral("station %1").arg(estacao), QStringLiteral("%1 line(s) to run").arg(linhas.size())});
    // Several lines can share a company: with lines of companies 1, 1 and 2, insert succeeds twice
    // and the parameters are checked two times, not three.
    std::set<int> empresas;
    for (const LinhaVerificada &linha : linhas)
        if (empresas.insert(linha.empresa).second)
            verificaParametros(linha.empresa, estacao, relata);
    for (const LinhaVerificada &linha : linhas)
        verificaLinha(linha, estacao, relata);
}
