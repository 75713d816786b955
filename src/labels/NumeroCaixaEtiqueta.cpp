// The box number of a label job: the shared routine on the thread's database, the factory code
// kept in the job.
#include "labels/TGeraEtiquetaTesteira.h"

#include "labels/GeraNumeroCaixa.h"

QString TGeraEtiquetaTesteira::GeraNumeroCaixa()
{
    return ::GeraNumeroCaixa(dataBaseNameThread, etiqueta.idLinhaProducao, etiqueta.codigoFabricaCodBar);
}
