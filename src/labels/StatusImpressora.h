#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What keeps a printer from taking a label. When several hold, the first of this order is named.
enum class CausaImpressora { Nenhuma, NaoResponde, SemPapel, CabecaAberta, SemFita, EmPausa };

// The operator's message naming the cause ("Impressora sem papel" ...); empty for none.
QString MensagemCausaImpressora(CausaImpressora causa);

// The cause a host status answer (~HS: three <STX>...<ETX> strings) reports; nothing while the
// answer is incomplete or is not a host status.
std::optional<CausaImpressora> CausaDoStatusHS(const QByteArray &resposta);

// Asks a network printer its host status on its raw port. NaoResponde when the port refuses or
// cannot be reached; Nenhuma also when the printer gives no host status within the wait (a
// printer that does not speak ~HS takes its labels as before).
CausaImpressora ConsultaStatusRede(const QString &host, quint16 porta, int esperaRespostaMs);
// Whether the printer gave no host status within the wait at its last query, less than a minute
// ago: it is then not asked before a label, only when sending to it fails.
bool FaltaStatusRecente(const QString &host, quint16 porta);

// The cause a CUPS queue reports: its state ("5" stopped) and its printer-state-reasons.
CausaImpressora CausaDaFilaCups(const QString &estado, const QStringList &razoes);
// The cause the named CUPS queue reports now; Nenhuma when there is no such queue (sending then
// fails as it did).
CausaImpressora ConsultaStatusFila(const QString &impressora);

// How long a printer gets to answer its host status: the installation setting
// printer/status_timeout_ms (300 when missing or not a positive number).
int EsperaStatusImpressoraMs();
