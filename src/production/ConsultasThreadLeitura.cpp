/*
 * Gives Q_LinhaProducao its SQL text as soon as the set is constructed.
 */
#include "production/ConsultasThreadLeitura.h"

#include "production/ProducaoAutomatizadaSql.h"

ConsultasThreadLeitura::ConsultasThreadLeitura()
{
    Q_LinhaProducao.setSql(ProducaoAutomatizadaSql::linhaProducao());
}
