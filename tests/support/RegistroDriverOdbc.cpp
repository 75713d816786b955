/*
 * Sets ODBCSYSINI for this process when it is unset or empty.
 */
#include "support/RegistroDriverOdbc.h"

#include <QByteArray>
#include <QtGlobal>

void usaRegistroDriverSemLog()
{
    if (qEnvironmentVariableIsEmpty("ODBCSYSINI"))
        qputenv("ODBCSYSINI", QByteArray(ERP_SCRIPTS_DIR "/odbc"));
}
