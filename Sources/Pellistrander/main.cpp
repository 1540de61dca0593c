#include <QString>
#include <QTextStream>

int main()
{
    // The window is not built yet; say so rather than pretend.
    QTextStream(stdout) << QStringLiteral("Тавио: движок собран, окно программы ещё не готово.\n");
    return 0;
}
