/*
 * Checks the rules of the production day: when it begins and ends, which date a moment belongs to,
 * which hour of the day a minute falls in and whether a shift contains a minute. Each test runs
 * through a table of cases and adds the case's inputs to the failure message, so a failing row can
 * be identified. Start hours are given as text, and the hour and shift checks work on minutes
 * counted from midnight.
 */
#include "statistics/DiaProducao.h"

#include <gtest/gtest.h>

namespace {

DateTime momento(int ano, int mes, int dia, int hora, int minuto, int segundo = 0)
{
    return DateTime::fromParts(ano, mes, dia, hora, minuto, segundo);
}

TEST(DiaProducaoTest, BeginsAtTheStartHourAndLastsADay)
{
    // An empty, out-of-range or unreadable start hour falls back to midnight, which makes the
    // production day equal the calendar day.
    const struct {
        const char *horaInicio;
        DateTime inicio;
    } casos[] = {
        {"06:00", momento(2024, 3, 1, 6, 0)},
        {"05:30", momento(2024, 3, 1, 5, 30)},
        {"", momento(2024, 3, 1, 0, 0)},
        {"25:00", momento(2024, 3, 1, 0, 0)},
        {"xx", momento(2024, 3, 1, 0, 0)},
    };
    for (const auto &caso : casos) {
        const DiaProducao dia = DiaProducao::de(QDate(2024, 3, 1), QString::fromLatin1(caso.horaInicio));
        EXPECT_EQ(dia.inicio.toQDateTime(), caso.inicio.toQDateTime()) << caso.horaInicio;
        // DateTime counts in days, so adding 1.0 to 01/03 05:30 expects the end at 02/03 05:30.
        EXPECT_EQ(dia.fim.toQDateTime(), (caso.inicio + 1.0).toQDateTime()) << caso.horaInicio;
    }
}

TEST(DiaProducaoTest, TheCurrentDayChangesAtTheStartHour)
{
    // The start hour itself already belongs to the new day. Before it the date steps back, even
    // over a year's end: 05:00 on 01/01/2024 with a 05:30 start is still 31/12/2023.
    const struct {
        DateTime agora;
        const char *horaInicio;
        QDate dia;
    } casos[] = {
        {momento(2024, 3, 2, 5, 59, 59), "06:00", QDate(2024, 3, 1)},
        {momento(2024, 3, 2, 6, 0, 0), "06:00", QDate(2024, 3, 2)},
        {momento(2024, 3, 2, 0, 0, 0), "06:00", QDate(2024, 3, 1)},
        {momento(2024, 3, 2, 23, 59, 0), "06:00", QDate(2024, 3, 2)},
        {momento(2024, 3, 1, 0, 0, 0), "", QDate(2024, 3, 1)},
        {momento(2024, 1, 1, 5, 0, 0), "05:30", QDate(2023, 12, 31)},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(DiaProducao::atual(caso.agora, QString::fromLatin1(caso.horaInicio)), caso.dia)
            << caso.agora.toString().toStdString() << " " << caso.horaInicio;
}

TEST(DiaProducaoTest, HoursAreCountedFromTheStartOfTheDay)
{
    const DiaProducao dia = DiaProducao::de(QDate(2024, 3, 1), QStringLiteral("06:00"));
    // Minutes before the start hour wrap to the end of the day: 05:59 is minute 359, 23 full hours
    // after 06:00.
    const struct {
        int minuto;
        int hora;
    } casos[] = {{6 * 60, 0}, {6 * 60 + 59, 0}, {7 * 60, 1}, {23 * 60 + 59, 17}, {0, 18}, {5 * 60 + 59, 23}};
    for (const auto &caso : casos)
        EXPECT_EQ(dia.horaDoDia(caso.minuto), caso.hora) << caso.minuto;
}

TEST(DiaProducaoTest, ShiftsContainTheirStartButNotTheirEndAlsoAcrossMidnight)
{
    // An end earlier than the start means the shift crosses midnight. Equal start and end cover
    // the whole day, so 12:00 lies in 06:00-06:00.
    const struct {
        const char *minuto;
        const char *inicio;
        const char *fim;
        bool dentro;
    } casos[] = {
        {"06:00", "06:00", "14:00", true},  {"13:59", "06:00", "14:00", true},  {"14:00", "06:00", "14:00", false},
        {"05:59", "06:00", "14:00", false}, {"22:00", "22:00", "06:00", true},  {"23:59", "22:00", "06:00", true},
        {"00:00", "22:00", "06:00", true},  {"05:59", "22:00", "06:00", true},  {"06:00", "22:00", "06:00", false},
        {"21:59", "22:00", "06:00", false}, {"12:00", "06:00", "06:00", true},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(minutoNoTurno(minutoDoDia(QString::fromLatin1(caso.minuto)), minutoDoDia(QString::fromLatin1(caso.inicio)),
                                minutoDoDia(QString::fromLatin1(caso.fim))),
                  caso.dentro)
            << caso.minuto << " in " << caso.inicio << "-" << caso.fim;
}

} // namespace
