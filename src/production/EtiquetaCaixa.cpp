#include "production/EtiquetaCaixa.h"

#include "station/StationLog.h"
#include "station/TThreadLeitura.h"
#include "station/ValoresCaixa.h"

void ImprimeEtiquetaCaixa(TThreadLeitura &thread, ValoresCaixa &caixa)
{
    // The label job comes with the label thread; until then the box is recorded without a label.
    StationLog::info(thread.origem(), QStringLiteral("etiqueta da caixa %1 não impressa: sem serviço de etiquetas")
                                          .arg(caixa.numeroCaixa));
}
