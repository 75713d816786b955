#include "support/RegistroDriverOdbc.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test program runs inside a Qt application, so sockets, timers and widgets work.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    usaRegistroDriverSemLog();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
