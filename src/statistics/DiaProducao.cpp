#include "statistics/DiaProducao.h"

#include <QStringList>
#include <QTime>

#include <algorithm>

int minutoDoDia(const QString &horaMinuto)
{
    const QStringList partes = horaMinuto.trimmed().split(QLatin1Char(':'));
    if (partes.size() != 2)
        return -1;
    bool horaOk = false;
    bool minutoOk = false;
    const int hora = partes[0].toInt(&horaOk);
    const int minuto = partes[1].toInt(&minutoOk);
    if (!horaOk || !minutoOk || hora < 0 || hora > 23 || minuto < 0 || minuto > 59)
        return -1;
    return hora * 60 + minuto;
}

bool minutoNoTurno(int minuto, int inicio, int fim)
{
    if (inicio < fim)
        return minuto >= inicio && minuto < fim;
    if (inicio == fim)
        return true;
    return minuto >= inicio || minuto < fim;
}

DiaProducao DiaProducao::de(const QDate &dia, const QString &horaInicio)
{
    DiaProducao resultado;
    resultado.minutoInicio = std::max(0, minutoDoDia(horaInicio));
    resultado.inicio = DateTime::fromParts(dia.year(), dia.month(), dia.day(), resultado.minutoInicio / 60,
                                           resultado.minutoInicio % 60, 0);
    resultado.fim = resultado.inicio + 1.0;
    return resultado;
}

QDate DiaProducao::atual(const DateTime &agora, const QString &horaInicio)
{
    const QDate data = agora.toQDate();
    const QTime hora = agora.toQTime();
    const int inicio = std::max(0, minutoDoDia(horaInicio));
    return hora.hour() * 60 + hora.minute() < inicio ? data.addDays(-1) : data;
}

int DiaProducao::horaDoDia(int minutoDoDia) const
{
    return ((minutoDoDia - minutoInicio) % minutosDia + minutosDia) % minutosDia / 60;
}
