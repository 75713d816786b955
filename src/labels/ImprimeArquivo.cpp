// The print-file routes of the label thread: a print file to a printer port or to the spooler.
#include "labels/TGeraEtiquetaTesteira.h"

#include "core/Encoding.h"
#include "labels/EsperaImpressora.h"
#include "labels/PortaImpressora.h"
#include "labels/SpoolImpressora.h"

#include <QFile>

namespace {

// The print file's lines joined without separators; a failure leaves its message.
QString leArquivoImpressao(const QString &arquivo, QString &falha)
{
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        falha = QStringLiteral("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(arquivo);
        return {};
    }
    QString texto;
    while (!entrada.atEnd()) {
        const QByteArray linha = entrada.readLine();
        if (linha.isEmpty() && entrada.error() != QFileDevice::NoError) {
            falha = QStringLiteral("Problemas ao ler o arquivo de impressão \"%1\"!").arg(arquivo);
            break;
        }
        QByteArray semFim = linha;
        // Both kinds of line end are stripped, also when repeated, so a file holding "^XA", CR,
        // LF, "^XZ", LF becomes "^XA^XZ".
        while (semFim.endsWith('\n') || semFim.endsWith('\r'))
            semFim.chop(1);
        texto += fromWindows1252(semFim);
    }
    return texto;
}

QString caudaCodigoErro(int codigo)
{
    return QStringLiteral("\r\rCódigo Técnico do Erro => %1").arg(codigo);
}

} // namespace

// The result is the member disparaSomErro, where true means failure, the opposite of
// ImprimeEtiqueta. It is cleared first so that the failure of an earlier label does not carry
// over, and a file that does not exist fails without a message.
bool TGeraEtiquetaTesteira::ImprimeArquivoPorta(const QString &arquivo, const QString &porta)
{
    disparaSomErro = false;
    if (!QFile::exists(arquivo)) {
        disparaSomErro = true;
        return disparaSomErro;
    }
    QString falhaLeitura;
    const QString texto = leArquivoImpressao(arquivo, falhaLeitura);
    if (!falhaLeitura.isEmpty())
        exibeMensagem(falhaLeitura, 20);
    if (texto.isEmpty())
        return disparaSomErro;

    const auto aviso = AvisoNaMensagemPadrao(20);
    // GENERIC, in any letter case, goes to the spooler as raw data and not to a port. Its queue is
    // waited for before the text is sent, and an operator who answers during that wait ends the
    // printing as failed.
    if (porta.toUpper() == QLatin1String("GENERIC")) {
        try {
            AguardaFilaCups(ImpressoraDoSpool(porta).nome, aviso.get());
        } catch (const EsperaImpressoraRespondida &) {
            disparaSomErro = true;
            return disparaSomErro;
        }
        if (!EnviaParaSpoolRaw(porta, texto))
            exibeMensagem(MensagemFalhaPorta(EtapaPorta::Vinculo, porta), 20);
        return disparaSomErro;
    }
    try {
        // These two names must match exactly, in capitals, unlike GENERIC above.
        const bool textoNaImpressora = porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN");
        const auto saida = VinculaPorta(porta, textoNaImpressora, CodificacaoPorta::Ansi);
        // The line break added here is the only one sent, since leArquivoImpressao dropped those
        // of the file. The text was decoded from Windows-1252 and is encoded back to it for the
        // port, matching the Ansi choice above.
        EscreveQuandoPronta(*saida, porta, toWindows1252(texto + QStringLiteral("\r\n")), aviso.get());
    } catch (const EsperaImpressoraRespondida &) {
        // The operator has seen why: a failure without a further message.
        disparaSomErro = true;
    } catch (const FalhaPorta &falha) {
        exibeMensagem(MensagemFalhaPorta(falha.etapa(), porta), 20);
    } catch (const std::exception &) {
        // An error that carries no stage of its own is reported as a binding failure. The order of
        // the handlers matters: EsperaImpressoraRespondida is a std::exception too, and caught
        // here it would give the operator a second message.
        exibeMensagem(MensagemFalhaPorta(EtapaPorta::Vinculo, porta), 20);
    }
    return disparaSomErro;
}

// Returns 0 when the file was handed to the spooler and another value otherwise, so callers must
// compare with 0 and not read the result as success.
int TGeraEtiquetaTesteira::ImprimeArquivoSpool(const QString &arquivo, const QString &impressora)
{
    try {
        // AguardaFilaCups returns at once for an empty name, so the queue name is looked up first
        // when none was given. The temporary message object lives until the whole call ends, which
        // covers the wait.
        AguardaFilaCups(impressora.isEmpty() ? ImpressoraDoSpool(QString()).nome : impressora, AvisoNaMensagemPadrao(20).get());
    } catch (const EsperaImpressoraRespondida &) {
        return 1;
    }
    const ResultadoSpool resultado = EnviaArquivoSpool(arquivo, impressora);
    switch (resultado.falha) {
    case EtapaSpool::Nenhuma:
        return 0;
    case EtapaSpool::AbreImpressora:
        exibeMensagem(QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou "
                                     "use impressão diretamente para porta da Impressora selecionando por exemplo a porta "
                                     "\"LPT1\"!"),
                      9);
        break;
    case EtapaSpool::AdicionaTrabalho:
        exibeMensagem(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") + caudaCodigoErro(resultado.codigoErro), 9);
        break;
    case EtapaSpool::TransfereDados:
        exibeMensagem(QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!") + caudaCodigoErro(resultado.codigoErro), 9);
        break;
    case EtapaSpool::Escalona:
        exibeMensagem(QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!") + caudaCodigoErro(resultado.codigoErro), 9);
        break;
    }
    // A failure whose error code is 0 still has to differ from success, so it returns 1.
    return resultado.codigoErro != 0 ? resultado.codigoErro : 1;
}
