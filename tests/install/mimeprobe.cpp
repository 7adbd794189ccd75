// Prints, one a line, the MIME type Qt's database gives each FILE (by name and content, as a file
// manager would), or with --type the canonical name of each TYPE ("unknown" when the database
// lacks it). The database comes from XDG_DATA_DIRS, so a test can point it at a fresh one.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool byName = !args.isEmpty() && args.first() == QLatin1String("--type");
    if (byName)
        args.removeFirst();

    const QMimeDatabase db;
    QTextStream out(stdout);
    for (const QString &arg : std::as_const(args)) {
        const QMimeType type = byName ? db.mimeTypeForName(arg) : db.mimeTypeForFile(arg);
        out << (type.isValid() ? type.name() : QStringLiteral("unknown")) << '\n';
    }
    return 0;
}
