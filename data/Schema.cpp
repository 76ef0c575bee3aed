/*
 * Builds or changes a database by running SQL scripts. createDatabase creates the file with the
 * connection settings and runs the embedded schema in one transaction. runScriptFile opens an
 * existing database and runs a file's script after putting the folder in place of its placeholder.
 */
#include "data/Schema.h"

#include <QDir>
#include <QFile>

#include "data/Credentials.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbScript.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/text/CodePage.h"

namespace sono::data {

extern const char kSchemaSql[];  // generated from schema.sql at build time

QByteArray schemaScript() { return QByteArray(kSchemaSql); }

void createDatabase(const QString& connection, const QString& config) {
  fb::FbDatabase db;
  fb::FbTransaction tra;
  db.setDatabaseName(connection);
  db.setParams(connectionParams());
  db.setSqlDialect(kSqlDialect);
  // The config must be set before createDatabase so the creation itself uses it.
  db.setConfig(config);
  tra.setDefaultDatabase(&db);
  db.createDatabase();
  fb::FbScript script(db, tra);
  script.setScript(schemaScript());
  script.execute();
  db.close();
}

void runScriptFile(const QString& connection, const QString& file, const QString& folder) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) throw fb::FbError(QStringLiteral("Cannot read %1").arg(file));
  QString text = QString::fromUtf8(f.readAll());
  // The folder is made absolute and given a trailing slash, so the script can join file names
  // straight onto it.
  if (!folder.isEmpty()) text.replace(QStringLiteral("[CAMINHO]"), QDir(folder).absolutePath() + '/');
  fb::FbDatabase db;
  fb::FbTransaction tra;
  db.setDatabaseName(connection);
  db.setParams(connectionParams());
  db.setSqlDialect(kSqlDialect);
  tra.setDefaultDatabase(&db);
  db.open();
  fb::FbScript script(db, tra);
  script.setScript(text::toAnsi(text));
  script.execute();
}

}  // namespace sono::data
