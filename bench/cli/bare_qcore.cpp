// What every command pays before it does anything: a QCoreApplication made and gone.
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return 0;
}
