#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QString>

// The production day of a date: from the date at the company's start hour (hora_inicio_dia)
// to the same hour of the next date. Times of day are minutes from midnight.
struct DiaProducao {
    DateTime inicio;
    DateTime fim;          // excluded
    int minutoInicio = 0;

    static constexpr int minutosDia = 24 * 60;

    // The day of a date, beginning at a time "HH24:MI" (midnight when empty or not a time).
    static DiaProducao de(const QDate &dia, const QString &horaInicio);
    // The date of the production day that a moment falls in.
    static QDate atual(const DateTime &agora, const QString &horaInicio);

    // The hour of the day (0 to 23, counted from its start) that a time of day falls in.
    int horaDoDia(int minutoDoDia) const;
};

// "HH24:MI" as minutes from midnight; -1 when the text is not a time.
int minutoDoDia(const QString &horaMinuto);

// Whether a time of day lies in a shift from inicio (included) to fim (excluded); a shift whose
// end is not after its start runs across midnight, one that ends where it starts takes the day.
bool minutoNoTurno(int minuto, int inicio, int fim);
