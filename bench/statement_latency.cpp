// What one statement costs the station on the shared connection, from Query to rows read,
// for a trivial query, a short parameter read and a wide row; 3,000 runs each, after a warm-up.
// Needs the private PostgreSQL cluster of the tests (scripts/pg-start.sh, scripts/erp-db.sh).

#include "db/Query.h"
#include "support/ErpTestDatabase.h"
#include "support/RegistroDriverOdbc.h"
#include "Medicoes.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

void mede(const char *nome, const QString &sql)
{
    constexpr int vezes = 3000;
    const auto executa = [&] {
        Query q;
        q.setSql(sql);
        q.bindInteger(QStringLiteral("empresa"), 1);
        q.open();
    };
    for (int i = 0; i < 100; ++i)
        executa();
    std::vector<double> duracoesMs;
    duracoesMs.reserve(vezes);
    for (int i = 0; i < vezes; ++i) {
        const Relogio::time_point inicio = Relogio::now();
        executa();
        duracoesMs.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    }
    std::printf("%-22s median %.3f ms, p99 %.3f ms\n", nome, percentil(duracoesMs, 0.5), percentil(duracoesMs, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    QCoreApplication app(argc, argv);
    ErpTestDatabase banco;
    mede("trivial query", QStringLiteral("select 1 um from dual where :empresa = 1"));
    mede("parameter read", QStringLiteral("SELECT CODIGO_EMPRESA FROM XERMA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :empresa"));
    mede("wide row (p.*)", QStringLiteral("select p.*, e.sif, p.imprime_empresa from xerma_pcp.parametro_numero_etiqueta p, "
                                          "xerma_fis.empresa e where p.codigo_empresa = e.codigo_empresa "
                                          "and e.codigo_empresa = :empresa"));
    return 0;
}
