#pragma once

#include "core/DateTime.h"
#include "core/Variant.h"

#include <QImage>
#include <QString>

#include <optional>

class Query;

// Small routines for recurring database facts. Each runs its own statement on the alias
// Data_Base and releases it before returning; a database error reaches the caller unchanged
// unless a routine says otherwise.

// The company's name in upper case; "<Todas>" for a code of 0 or less (no database access);
// empty text when there is no such company.
QString BuscaNomeEmpresa(double codigoEmpresa);

// The logo of the connection's current company, or nothing (no row, no logo, any failure).
std::optional<QImage> BuscaLogotipoEmpresa();

// The database user of the connection.
QString BuscaUsuario();

// The first column of "SELECT column FROM table WHERE keyColumn = :1 [AND (condition)]", or
// null when no row matches. Table, columns and condition are constants of the caller.
Variant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &campoChave,
                        const Variant &valorChave, const QString &condicao = {});

// The same lookup in halves, for a caller that opens it together with other queries:
// MontaBuscaValorCampo writes the statement into `q` (on Data_Base), ValorCampoLido reads it.
void MontaBuscaValorCampo(Query &q, const QString &tabela, const QString &campo, const QString &campoChave,
                          const Variant &valorChave, const QString &condicao = {});
Variant ValorCampoLido(const Query &q);

// One column of the single configuration row, or null when the table is empty.
Variant BuscaConfiguracao(const QString &campo);

// The connection's current company (an integer).
Variant BuscaEmpresaAtual();

// The next value of a sequence; raises "Sequence <name> não existe!" on any failure.
double ProximoValorSequencia(const QString &nomeSequencia);

// The database server's clock.
DateTime DataHoraServidor();
// The same read in halves (see MontaBuscaValorCampo).
void MontaDataHoraServidor(Query &q);
DateTime DataHoraLida(const Query &q);

// Stamps the last use of a label layout, on the connection of the given alias.
void SetaDataUtilizacaoLayout(const QString &alias, double idLayout);
// The same statement written into `q`, for a caller that runs it together with other statements.
void MontaSetaDataUtilizacaoLayout(Query &q, const QString &alias, double idLayout);
