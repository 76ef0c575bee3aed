#pragma once
// An installation folder for the update tests: a real embedded database
// at kyreldb/SONOPAINEDB.FDB (where an update script finds it through
// "[CAMINHO]"), BaseKyrel.ini naming it and the update server, and the
// data module over it.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "data/DM_Sonopaine.h"
#include "support/data/TestDatabase.h"

namespace sono::test {

class InstalacaoTeste {
 public:
  // The tests whose subject is not the package's origin accept unsigned
  // packages over http (BaseKyrel.ini's opt-out); `semAssinatura` false
  // leaves the installation as shipped, where they are refused.
  explicit InstalacaoTeste(const QString& servidor, const QByteArray& versao = "1.0", const QByteArray& guid = "ABC",
                           bool semAssinatura = true) {
    QDir(folder.path()).mkpath(QStringLiteral("kyreldb"));
    db_ = folder.newDatabase(QStringLiteral("kyreldb/SONOPAINEDB.FDB"));
    QByteArray ini = "[BANCO]\r\nCAMINHO=" + QFile::encodeName(db_) + "\r\n";
    if (!servidor.isNull()) {
      ini += "[ATUALIZACAO]\r\nSERVIDOR=" + servidor.toLatin1() + "\r\n";
      if (semAssinatura) ini += "ACEITAR_PACOTE_SEM_ASSINATURA=S\r\n";
    }
    folder.writeIni(ini);
    definir(versao, guid);
  }
  ~InstalacaoTeste() { dm_.reset(); }

  // CFG_VERSAO and CFG_GUID (null: NULL), written from outside.
  void definir(const QByteArray& versao, const QByteArray& guid) {
    Peer peer(db_, kEmbeddedOnly);
    auto v = [](const QByteArray& t) { return t.isNull() ? QByteArray("NULL") : "'" + t + "'"; };
    peer.exec("UPDATE TB_CONFIGURACAO SET CFG_VERSAO = " + v(versao) + ", CFG_GUID = " + v(guid));
  }
  QByteArray valor(const QByteArray& coluna) {
    Peer peer(db_, kEmbeddedOnly);
    return peer.scalar("SELECT " + coluna + " FROM TB_CONFIGURACAO").toBytes();
  }

  TDM& iniciar() {
    dm_ = std::make_unique<TDM>(folder.path());
    dm_->DataModuleCreate();
    return *dm_;
  }
  TDM& dm() { return *dm_; }
  // Frees the data module (its connection closed), as a program that ends.
  void parar() { dm_.reset(); }

  QString path() const { return folder.path(); }
  QString file(const QString& relative) const { return QDir(folder.path()).filePath(relative); }
  QString databasePath() const { return db_; }

  void write(const QString& relative, const QByteArray& data) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
  }
  QByteArray read(const QString& relative) const {
    QFile f(file(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool exists(const QString& relative) const {
    const QFileInfo fi(file(relative));
    return fi.exists() || fi.isSymLink();
  }

  // Every file and folder under the installation, relative and sorted
  // (the database folder left out: the engine writes there).
  QStringList tree(const QString& under = {}) const {
    QStringList out;
    const QString root = under.isEmpty() ? folder.path() : file(under);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString r = QDir(root).relativeFilePath(it.next());
      if (!r.startsWith(QLatin1String("kyreldb"))) out << r;
    }
    out.sort();
    return out;
  }

  TestFolder folder;

 private:
  QString db_;
  std::unique_ptr<TDM> dm_;
};

}  // namespace sono::test
