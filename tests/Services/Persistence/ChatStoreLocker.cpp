// Another program that holds the chat store: opens the SQLite file given as its argument,
// takes the write lock with BEGIN EXCLUSIVE, says "locked" on standard output and keeps the
// lock until standard input closes.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        database.setDatabaseName(app.arguments().at(1));
        if (!database.open())
            return 3;
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            return 4;
        std::puts("locked");
        std::fflush(stdout);
        char buffer[64];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
        query.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    return 0;
}
