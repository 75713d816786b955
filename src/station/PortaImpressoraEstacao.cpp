/*
 * Finds the printer port in two ways. When the worker has loaded its peripheral parameters, the
 * port comes from them without a query. Otherwise the station's row is read from the database and
 * the answer is kept in the thread's line state, together with the line it was read for.
 */
#include "station/PortaImpressoraEstacao.h"

#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "peripherals/ParametrizacaoPeriferico.h"
#include "station/TThreadLeitura.h"

namespace {

QString lePortaImpressora(TThreadLeitura &thread, int linha)
{
    // Before the first identified box of a run, the company of the line selected in the window.
    const Variant empresa = linha != 0 ? BuscaValorCampo(QStringLiteral("XERMA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                                                         QStringLiteral("ID_LINHA_PRODUCAO"), Variant(linha))
                                       : thread.janela().Q_Empresa().field(QStringLiteral("codigo_empresa"));
    Query q;
    q.setSql(QStringLiteral("select b.porta_impressora_1 from xerma_pcp.parametro_balanca b "
                            " where b.codigo_empresa = :codigo_empresa and b.estacao = :estacao"));
    // A missing company is bound as null, which equals no row in SQL, so the port comes back
    // empty.
    q.bind(QStringLiteral("codigo_empresa"), empresa.isEmptyOrNull() ? Variant(Variant::null) : Variant(empresa.toInt64()));
    q.bindText(QStringLiteral("estacao"), thread.janela().nomeEstacao());
    q.open();
    return q.isEmpty() ? QString() : q.field(QStringLiteral("porta_impressora_1")).toString();
}

} // namespace

QString PortaImpressoraEstacao(TThreadLeitura &thread)
{
    const TParametrizacaoPeriferico &carregados = thread.perifericos().parametro();
    if (carregados.Parametrizado)
        return carregados.portaImpressora1;

    EstadoLinhaCaixa &estado = thread.estadoLinha();
    const int linha = estado.vLinhaProducao;
    // The line is part of the kept answer, so a box of another line causes a new read. An empty
    // port is kept as well and is not queried again for the same line. If the read raises an
    // error, the former answer stays in place.
    if (!estado.portaImpressoraLida || estado.portaImpressoraLida->linha != linha)
        estado.portaImpressoraLida = EstadoLinhaCaixa::PortaImpressoraLida{linha, lePortaImpressora(thread, linha)};
    return estado.portaImpressoraLida->porta;
}
