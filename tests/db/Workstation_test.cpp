/*
 * Checks which name NomeEstacao chooses, the ClientName variable or the computer's own name, and
 * that PastaTemporaria ends its path with a separator. Both read the process environment, so the
 * tests change it and put the earlier value back.
 */
#include "db/Workstation.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ScopedClientName {
public:
    // An unset variable and an empty one both read as an empty array; wasSet_ keeps them apart for
    // the destructor.
    explicit ScopedClientName(const QByteArray &value) : previous_(qgetenv("ClientName")), wasSet_(qEnvironmentVariableIsSet("ClientName"))
    {
        qputenv("ClientName", value);
    }
    ~ScopedClientName()
    {
        if (wasSet_)
            qputenv("ClientName", previous_);
        else
            qunsetenv("ClientName");
    }

private:
    QByteArray previous_;
    bool wasSet_;
};

QString computerName()
{
    // At most 15 bytes are written, so the zeroed last byte ends the text even when a longer name
    // is cut.
    char buffer[16] = {};
    gethostname(buffer, sizeof(buffer) - 1);
    return QString::fromLocal8Bit(buffer).toUpper();
}

struct ClientNameCase {
    const char *clientName;
    const char *expected;   // nullptr: the computer's name
};

class NomeEstacaoTest : public ::testing::TestWithParam<ClientNameCase> {};

TEST_P(NomeEstacaoTest, ChoosesClientOrComputerName)
{
    // This has to be a named object: a temporary would restore the variable before NomeEstacao
    // reads it.
    ScopedClientName client(QByteArray(GetParam().clientName));
    const QString expected = GetParam().expected ? QString::fromUtf8(GetParam().expected) : computerName();
    EXPECT_EQ(NomeEstacao(), expected);
}

// Blanks around pc-a are kept, yet "  ab  " falls back like abc does. The last literal is split
// because the c and a after \xbf would otherwise be read as hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(Cases, NomeEstacaoTest,
                         ::testing::Values(ClientNameCase{"linha07", "LINHA07"},
                                           ClientNameCase{" pc-a ", " PC-A "},
                                           ClientNameCase{"abc", nullptr},
                                           ClientNameCase{"  ab  ", nullptr},
                                           ClientNameCase{"", nullptr},
                                           ClientNameCase{"Console", nullptr},
                                           ClientNameCase{"MS Sans Serif", nullptr},
                                           ClientNameCase{"esta?cao", nullptr},
                                           ClientNameCase{"esta\xc3\xbf" "cao", nullptr}));

TEST(PastaTemporaria, EndsWithASeparator)
{
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/var/tmp");
    EXPECT_EQ(PastaTemporaria(), "/var/tmp/");
    qunsetenv("TMPDIR");
    EXPECT_EQ(PastaTemporaria(), "/tmp/");
    if (!previous.isEmpty())
        qputenv("TMPDIR", previous);
}

} // namespace
