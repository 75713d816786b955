#include "StationDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int kPollMilliseconds = 200;
constexpr int kWindowAttempts = 100;   // 20 s for the window to show
constexpr int kGridAttempts = 25;      // 5 s for the grid to fill
constexpr int kCloseAttempts = 150;    // 30 s for a running line to stop and close

} // namespace

StationDriver::StationDriver(const HostOptions &options, QObject *parent) : QObject(parent), options_(options) {}

QWidget *StationDriver::stationWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("F_ProducaoAutomatizada") && widget->isVisible())
            return widget;
    return nullptr;
}

void StationDriver::begin()
{
    if (options_.quitAfterSeconds)
        QTimer::singleShot(*options_.quitAfterSeconds * 1000, this, &StationDriver::closeStation);
    if (options_.line || options_.start || options_.restartAutomatically || !options_.screenshot.isEmpty()
        || !options_.statisticsScreenshot.isEmpty())
        QTimer::singleShot(0, this, &StationDriver::waitForWindow);
}

void StationDriver::waitForWindow()
{
    if (QWidget *window = stationWindow()) {
        window_ = window;
        act(window);
        return;
    }
    if (++windowAttempts_ >= kWindowAttempts) {
        fail(QStringLiteral("the station window did not open"));
        return;
    }
    QTimer::singleShot(kPollMilliseconds, this, &StationDriver::waitForWindow);
}

void StationDriver::act(QWidget *window)
{
    if (options_.line && !selectLine(window))
        return;
    if (options_.restartAutomatically)
        checkRestart(window);
    if (options_.start)
        pressStart(window);
    if (!options_.screenshot.isEmpty() || !options_.statisticsScreenshot.isEmpty()) {
        window->resize(window->size().expandedTo(QSize(1280, 720)));   // room for every column
        refreshGrid(window);
        waitForGridThenGrab(kGridAttempts);
    }
}

// Shows the day's rows as the operator does: the grid is filled by its refresh button.
void StationDriver::refreshGrid(QWidget *window)
{
    if (auto *refresh = window->findChild<QAbstractButton *>(QStringLiteral("btnatualizar")))
        refresh->click();
}

// Picks the line in the line list and raises the list's selection, as a click on it does.
bool StationDriver::selectLine(QWidget *window)
{
    auto *lines = window->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
    if (!lines) {
        fail(QStringLiteral("the station window has no line list"));
        return false;
    }
    for (int index = 0; index < lines->count(); ++index) {
        if (lines->itemData(index).toDouble() == *options_.line) {
            lines->setCurrentIndex(index);
            emit lines->activated(index);
            return true;
        }
    }
    fail(QStringLiteral("line %1 is not among the user's automated lines").arg(*options_.line));
    return false;
}

// The window's own check box, hidden from the operator.
void StationDriver::checkRestart(QWidget *window)
{
    if (auto *restart = window->findChild<QCheckBox *>(QStringLiteral("cbReiniciaThread")))
        restart->setChecked(true);
    else
        fail(QStringLiteral("the station window has no automatic restart"));
}

void StationDriver::pressStart(QWidget *window)
{
    auto *start = window->findChild<QAbstractButton *>(QStringLiteral("btnInicio"));
    if (!start || !start->isEnabled()) {
        fail(QStringLiteral("the start button is not available"));
        return;
    }
    start->click();
}

void StationDriver::waitForGridThenGrab(int attemptsLeft)
{
    if (!window_)
        return;
    auto *grid = window_->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1"));
    const bool filled = grid && grid->model() && grid->model()->rowCount() > 0;
    if (!filled && attemptsLeft > 0) {
        QTimer::singleShot(kPollMilliseconds, this, [this, attemptsLeft] { waitForGridThenGrab(attemptsLeft - 1); });
        return;
    }
    if (!options_.screenshot.isEmpty()) {
        if (!window_->grab().save(options_.screenshot, "PNG")) {
            fail(QStringLiteral("could not write %1").arg(options_.screenshot));
            return;
        }
        std::printf("erp_host: screenshot %s\n", qPrintable(options_.screenshot));
        std::fflush(stdout);
    }
    if (!options_.statisticsScreenshot.isEmpty()) {
        openStatisticsThenGrab();
        return;
    }
    closeStation();
}

void StationDriver::openStatisticsThenGrab()
{
    auto *button = window_->findChild<QAbstractButton *>(QStringLiteral("btnEstatisticas"));
    if (!button) {
        fail(QStringLiteral("the station window has no statistics button"));
        return;
    }
    button->click();
    // The picture's size, laid out before it is taken.
    if (QWidget *statistics = window_->findChild<QWidget *>(QStringLiteral("F_Estatisticas")))
        statistics->resize(1280, 1720);
    QTimer::singleShot(kPollMilliseconds, this, [this] { waitForStatisticsThenGrab(kGridAttempts); });
}

// The statistics say when they were read last.
void StationDriver::waitForStatisticsThenGrab(int attemptsLeft)
{
    if (!window_)
        return;
    QWidget *statistics = window_->findChild<QWidget *>(QStringLiteral("F_Estatisticas"));
    auto *state = statistics ? statistics->findChild<QLabel *>(QStringLiteral("lbSituacao")) : nullptr;
    if (!state || !state->text().startsWith(QStringLiteral("Atualizado"))) {
        if (attemptsLeft > 0) {
            QTimer::singleShot(kPollMilliseconds, this, [this, attemptsLeft] { waitForStatisticsThenGrab(attemptsLeft - 1); });
            return;
        }
        fail(state ? state->text() : QStringLiteral("the statistics window did not open"));
        return;
    }
    if (!statistics->grab().save(options_.statisticsScreenshot, "PNG")) {
        fail(QStringLiteral("could not write %1").arg(options_.statisticsScreenshot));
        return;
    }
    std::printf("erp_host: screenshot %s\n", qPrintable(options_.statisticsScreenshot));
    std::fflush(stdout);
    statistics->close();
    closeStation();
}

// What was asked cannot be done: say so and close the station.
void StationDriver::fail(const QString &message)
{
    emit failed(message);
    closeStation();
}

void StationDriver::closeStation()
{
    closeAttemptsLeft_ = kCloseAttempts;
    tryToClose();
}

// A running station refuses to close: "Parar" first, then close once the line has stopped.
// A station that does not close in time ends every event loop; LibExit then stops it.
void StationDriver::tryToClose()
{
    QWidget *window = stationWindow();
    if (!window)
        return;
    auto *start = window->findChild<QAbstractButton *>(QStringLiteral("btnInicio"));
    if (start && start->text() == QLatin1String("Parar") && start->isEnabled())
        start->click();
    window->close();
    if (!stationWindow())
        return;
    if (--closeAttemptsLeft_ > 0)
        QTimer::singleShot(kPollMilliseconds, this, &StationDriver::tryToClose);
    else
        QCoreApplication::exit(0);
}
