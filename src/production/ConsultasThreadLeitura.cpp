#include "production/ConsultasThreadLeitura.h"

#include "station/LinhaChecks.h"

ConsultasThreadLeitura::ConsultasThreadLeitura()
{
    Q_LinhaProducao.setSql(SqlLinhaProducao());
}
