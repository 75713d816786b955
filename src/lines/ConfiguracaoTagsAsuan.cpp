/*
 * Prepares a station's tag exchange: it reads the tag names from the database, connects to the tag
 * server and registers the tags in a TrocaTagsAsuan. Each failure leaves a coded message in the
 * box's vERRO and the detail in the station log. Only a missing connection stops the set-up; after
 * other failures it carries on with what it has, so vERRO ends up holding the latest one.
 */
#include "lines/ConfiguracaoTagsAsuan.h"

#include "core/InstallationSettings.h"
#include "core/StationError.h"
#include "db/Query.h"
#include "production/MensagensErro.h"
#include "production/ProducaoAutomaticaLog.h"
#include "lines/CriacaoThreadAbortada.h"
#include "lines/TrocaTagsAsuan.h"
#include "production/ValoresCaixa.h"
#include "ui/MessageBoxes.h"

namespace {

const QString sqlParametrosPLC = QStringLiteral(
    "select plc_comunicacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1,"
    " plc_tag_write_item1"
    " from xerma_pcp.parametro_balanca"
    " where codigo_empresa = :codigo_empresa and estacao = :estacao");

// StationError carries its text as a QString, which is used directly; what() of other exceptions
// is read as UTF-8.
QString mensagemDoErro(const std::exception &erro)
{
    if (const auto *estacao = dynamic_cast<const StationError *>(&erro))
        return estacao->message();
    return QString::fromUtf8(erro.what());
}

// The log row of a set-up failure: the line and the coded message, nothing else.
void GravaFalhaConfiguracao(const Variant &idLinha, const QString &mensagem, const StationLog::Origem &origem)
{
    LinhaProducaoAutomatica linha;
    linha.idLinhaProducao = idLinha;
    linha.mensagemErro = mensagem;
    // A log row that cannot be written is only noted in the station log, so the set-up failure
    // being recorded does not turn into a second one.
    try {
        GravaProducaoAutomatica(linha);
    } catch (const std::exception &erro) {
        StationLog::aviso(origem, QStringLiteral("a linha do log de automação não foi gravada: %1").arg(mensagemDoErro(erro)));
    }
}

// Reports one failure in three places. The cause goes only to the station log, while vERRO and the
// automation log get the coded message alone.
void FalhaConfiguracao(ValoresCaixa &caixa, const QString &mensagem, const Variant &idLinha, const QString &causa,
                       const StationLog::Origem &origem)
{
    caixa.vERRO = mensagem;
    StationLog::aviso(origem, mensagem + QStringLiteral(" (") + causa + QLatin1Char(')'));
    GravaFalhaConfiguracao(idLinha, mensagem, origem);
}

} // namespace

HeartBeatAsuan HeartBeatDaEstacao(const QString &nomeEstacao)
{
    const QString estacao = nomeEstacao.trimmed().toUpper();
    const QString linha01 = InstallationSettings::value(QStringLiteral("asuan/estacao_linha01")).trimmed().toUpper();
    const QString linha02 = InstallationSettings::value(QStringLiteral("asuan/estacao_linha02")).trimmed().toUpper();
    // An empty station name would equal an empty setting and claim that line's heart beat, so it
    // is answered before the comparison. Otherwise case and outer blanks do not matter: " est01 "
    // matches "EST01". A station set for both lines gets both.
    if (estacao.isEmpty())
        return {};
    return {estacao == linha01, estacao == linha02};
}

TagsAsuan BuscaTagsAsuan(int codigoEmpresa, const QString &nomeEstacao)
{
    Query Q_ParametrosPLC(QStringLiteral("Data_Base"), sqlParametrosPLC);
    Q_ParametrosPLC.bindInteger(QStringLiteral("codigo_empresa"), codigoEmpresa);
    Q_ParametrosPLC.bindText(QStringLiteral("estacao"), nomeEstacao);
    Q_ParametrosPLC.open();
    // A station without a parameter row raises here; ConectaServidorTagsAsuan catches it and
    // reports ERROR_9994.
    if (Q_ParametrosPLC.isEmpty())
        throw StationError(QStringLiteral("sem parâmetros de tags para a estação \"%1\" na empresa %2")
                               .arg(nomeEstacao)
                               .arg(codigoEmpresa));
    // The heart-beat tag names are not part of the query and keep the values TagsAsuan starts
    // with.
    TagsAsuan tags;
    tags.TagServer = Q_ParametrosPLC.field(QStringLiteral("plc_tag_server")).toString();
    tags.TagIdent = Q_ParametrosPLC.field(QStringLiteral("plc_tag_identificador")).toString();
    tags.TagRead = Q_ParametrosPLC.field(QStringLiteral("plc_tag_read_item1")).toString();
    tags.TagWrite = Q_ParametrosPLC.field(QStringLiteral("plc_tag_write_item1")).toString();
    return tags;
}

TagsAsuan ConectaServidorTagsAsuan(TrocaTagsAsuan &troca, const ContextoConfiguracaoAsuan &contexto,
                                   ValoresCaixa &caixa)
{
    TagsAsuan tags;
    // The library is loaded first, so if that fails the database is not read and tags keeps its
    // initial values. The connection is still tried afterwards.
    try {
        troca.CarregaBiblioteca();
        tags = BuscaTagsAsuan(contexto.codigoEmpresa, contexto.nomeEstacao);
    } catch (const std::exception &erro) {
        FalhaConfiguracao(caixa, MensagensErro::ERROR_9994, Variant(contexto.idLinhaSelecionada), mensagemDoErro(erro),
                          contexto.origem);
    }

    bool conectado = false;
    try {
        conectado = troca.ConectaServidorOPC(tags.TagServer);
    } catch (const std::exception &erro) {
        caixa.vERRO = MensagensErro::ERROR_9995;
        StationLog::aviso(contexto.origem, MensagensErro::ERROR_9995 + QStringLiteral(" (") + mensagemDoErro(erro) + QLatin1Char(')'));
        // An exception does not prove that there is no connection, so the exchange itself is
        // asked. If it is connected, the set-up goes on with ERROR_9995 left in vERRO.
        conectado = troca.conectado();
    }
    // Without a server no tag can be added, so the operator is warned and the exception ends the
    // set-up. ERROR_9995 replaces an ERROR_9994 set earlier.
    if (!conectado) {
        caixa.vERRO = MensagensErro::ERROR_9995;
        MessageBoxes::advertencia(MensagensErro::ERROR_9995);
        throw CriacaoThreadAbortada("servidor de tags inacessível", true);
    }

    // Each of these tags is added on its own: one that fails leaves the others working.
    const std::pair<QString, int> tagsDeControle[] = {{tags.TagWrite, TrocaTagsAsuan::indiceTagWrite},
                                                      {tags.TagIdent, TrocaTagsAsuan::indiceTagIdent},
                                                      {tags.heartBitLinha01, TrocaTagsAsuan::indiceHeartBitLinha01},
                                                      {tags.heartBitLinha02, TrocaTagsAsuan::indiceHeartBitLinha02}};
    for (const auto &[nome, indice] : tagsDeControle) {
        try {
            troca.AdicionaTagOPC(nome, indice);
        } catch (const std::exception &erro) {
            FalhaConfiguracao(caixa, MensagensErro::ERROR_9996, Variant(contexto.vLinhaProducao), mensagemDoErro(erro),
                              contexto.origem);
        }
    }
    // One try surrounds the whole loop, unlike the control tags above: the first read tag that
    // fails ends it, leaving those before it registered and those after it not. The index
    // QtdeTagLeitura itself is included, so the loop covers one more tag than that number.
    try {
        for (int indice = 0; indice <= TrocaTagsAsuan::QtdeTagLeitura; ++indice)
            troca.AdicionaTagOPC(tags.tagLeitura(indice), indice);
    } catch (const std::exception &erro) {
        FalhaConfiguracao(caixa, MensagensErro::ERROR_9993, Variant(contexto.idLinhaSelecionada), mensagemDoErro(erro),
                          contexto.origem);
    }
    // Returned even when some tags were not added; the caller can tell from vERRO.
    return tags;
}
